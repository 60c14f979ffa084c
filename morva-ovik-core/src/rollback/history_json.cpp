#include "rollback/history_json.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "pipeline/path_text.hpp"
#include "rollback/strict_json.hpp"

namespace ovik {
namespace {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;
using Failure = std::unexpected<std::string>;

const char* type_word(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::object: return "an object";
        case Json::value_t::array: return "an array";
        case Json::value_t::string: return "a string";
        case Json::value_t::boolean: return "a boolean";
        case Json::value_t::binary: return "binary data";
        case Json::value_t::discarded: return "nothing";
        default: return "a number";
    }
}

std::expected<const Json*, std::string> required(const Json& object, const char* key, const std::string& where) {
    const auto found = object.find(key);
    if (found == object.end()) return Failure(fmt::format("missing key \"{}\" in {}", key, where));
    return &*found;
}

std::expected<std::string, std::string> string_value(const Json& value, const char* key, const std::string& where) {
    if (!value.is_string()) {
        return Failure(fmt::format("\"{}\" in {} must be a string, found {}", key, where, type_word(value)));
    }
    return value.get_ref<const std::string&>();
}

std::expected<std::string, std::string> required_string(const Json& object, const char* key, const std::string& where) {
    auto value = required(object, key, where);
    if (!value) return Failure(value.error());
    return string_value(**value, key, where);
}

std::expected<const Json*, std::string> required_array(const Json& object, const char* key, const std::string& where) {
    auto value = required(object, key, where);
    if (!value) return Failure(value.error());
    if (!(*value)->is_array()) {
        return Failure(fmt::format("\"{}\" in {} must be an array, found {}", key, where, type_word(**value)));
    }
    return *value;
}

std::expected<RollbackEntry, std::string> entry_from(const Json& value, const std::string& where) {
    if (!value.is_object()) return Failure(fmt::format("{} must be an object, found {}", where, type_word(value)));
    RollbackEntry entry;
    auto original = required_string(value, "original_path", where);
    if (!original) return Failure(original.error());
    auto target = required_string(value, "new_path", where);
    if (!target) return Failure(target.error());
    auto status_text = required_string(value, "status", where);
    if (!status_text) return Failure(status_text.error());
    const auto status = status_from_name(*status_text);
    if (!status) {
        return Failure(fmt::format("unknown status \"{}\" in {}; expected Planned, Done, Failed or RolledBack",
                                   *status_text, where));
    }
    entry.original_path = *original;
    entry.new_path = *target;
    entry.status = *status;
    const auto error = value.find("error");
    if (error != value.end() && !error->is_null()) {
        auto text = string_value(*error, "error", where);
        if (!text) return Failure(text.error());
        entry.error = std::move(*text);
    }
    return entry;
}

std::expected<RollbackRecord, std::string> record_from(const Json& value, const std::string& where) {
    if (!value.is_object()) return Failure(fmt::format("{} must be an object, found {}", where, type_word(value)));
    RollbackRecord record;
    auto created = required_string(value, "created_utc", where);
    if (!created) return Failure(created.error());
    record.created_utc = std::move(*created);
    const auto operation = value.find("operation");
    if (operation == value.end()) {
        record.operation = "rename";
    } else {
        auto text = string_value(*operation, "operation", where);
        if (!text) return Failure(text.error());
        record.operation = std::move(*text);
    }
    auto entries = required_array(value, "entries", where);
    if (!entries) return Failure(entries.error());
    const std::string prefix = where == "the run object" ? std::string() : where + ".";
    for (std::size_t i = 0; i < (*entries)->size(); ++i) {
        auto entry = entry_from((**entries)[i], fmt::format("{}entries[{}]", prefix, i));
        if (!entry) return Failure(entry.error());
        record.entries.push_back(std::move(*entry));
    }
    return record;
}

CoreResult<OrderedJson> record_to(const RollbackRecord& record) {
    OrderedJson run = OrderedJson::object();
    run["created_utc"] = record.created_utc;
    run["operation"] = record.operation;
    OrderedJson entries = OrderedJson::array();
    for (const RollbackEntry& entry : record.entries) {
        const auto original = path_utf8(entry.original_path);
        const auto target = path_utf8(entry.new_path);
        if (!original || !target) return std::unexpected(CoreError(JsonError{"path contains invalid UTF-8 characters"}));
        OrderedJson item = OrderedJson::object();
        item["original_path"] = *original;
        item["new_path"] = *target;
        item["status"] = std::string(status_name(entry.status));
        if (entry.error) item["error"] = *entry.error;
        entries.push_back(std::move(item));
    }
    run["entries"] = std::move(entries);
    return run;
}

CoreResult<std::string> dump(const OrderedJson& value) {
    try {
        return value.dump(2);
    } catch (const std::exception& e) {  // a text that is not valid UTF-8
        return std::unexpected(CoreError(JsonError{e.what()}));
    }
}

}  // namespace

std::expected<RollbackHistory, std::string> history_from_json(std::string_view text) {
    auto document = parse_strict_json(text);
    if (!document) return Failure(document.error());
    if (!document->is_object()) {
        return Failure(fmt::format("the history must be an object, found {}", type_word(*document)));
    }
    auto runs = required_array(*document, "runs", "the history object");
    if (!runs) return Failure(runs.error());
    RollbackHistory history;
    for (std::size_t i = 0; i < (*runs)->size(); ++i) {
        auto record = record_from((**runs)[i], fmt::format("runs[{}]", i));
        if (!record) return Failure(record.error());
        history.runs.push_back(std::move(*record));
    }
    return history;
}

std::expected<RollbackRecord, std::string> record_from_json(std::string_view text) {
    auto document = parse_strict_json(text);
    if (!document) return Failure(document.error());
    return record_from(*document, "the run object");
}

CoreResult<std::string> history_to_json(const RollbackHistory& history) {
    OrderedJson runs = OrderedJson::array();
    for (const RollbackRecord& record : history.runs) {
        auto run = record_to(record);
        if (!run) return std::unexpected(run.error());
        runs.push_back(std::move(*run));
    }
    OrderedJson document = OrderedJson::object();
    document["runs"] = std::move(runs);
    return dump(document);
}

CoreResult<std::string> record_to_json(const RollbackRecord& record) {
    auto run = record_to(record);
    if (!run) return std::unexpected(run.error());
    return dump(*run);
}

}  // namespace ovik
