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

// The file's form written directly: the pretty form of the JSON library's writer (two-space indent,
// ": " after keys, "[]" for an empty array, UTF-8 kept as it is), byte for byte, without building a
// document first. A run saves its whole history many times while it goes, so the writer's speed
// counts. It notes texts that are not valid UTF-8 as it goes; the caller then fails as the library
// fails, with the file format's own error for a path.
class PrettyWriter {
public:
    explicit PrettyWriter(std::size_t expected_size) { text_.reserve(expected_size); }

    void record(const RollbackRecord& record, int depth) {
        text_ += '{';
        key(depth + 1, "created_utc");
        string(record.created_utc, other_invalid_);
        text_ += ',';
        key(depth + 1, "operation");
        string(record.operation, other_invalid_);
        text_ += ',';
        key(depth + 1, "entries");
        if (record.entries.empty()) {
            text_ += "[]";
        } else {
            text_ += '[';
            for (std::size_t i = 0; i < record.entries.size(); ++i) {
                if (i > 0) text_ += ',';
                line(depth + 2);
                entry(record.entries[i], depth + 2);
            }
            line(depth + 1);
            text_ += ']';
        }
        line(depth);
        text_ += '}';
    }

    void history(const RollbackHistory& history) {
        text_ += '{';
        key(1, "runs");
        if (history.runs.empty()) {
            text_ += "[]";
        } else {
            text_ += '[';
            for (std::size_t i = 0; i < history.runs.size(); ++i) {
                if (i > 0) text_ += ',';
                line(2);
                record(history.runs[i], 2);
            }
            line(1);
            text_ += ']';
        }
        line(0);
        text_ += '}';
    }

    bool path_invalid() const { return path_invalid_; }
    bool other_invalid() const { return other_invalid_; }
    std::string take() { return std::move(text_); }

private:
    void entry(const RollbackEntry& entry, int depth) {
        text_ += '{';
        key(depth + 1, "original_path");
        string(entry.original_path.native(), path_invalid_);
        text_ += ',';
        key(depth + 1, "new_path");
        string(entry.new_path.native(), path_invalid_);
        text_ += ',';
        key(depth + 1, "status");
        string(status_name(entry.status), other_invalid_);
        if (entry.error) {
            text_ += ',';
            key(depth + 1, "error");
            string(*entry.error, other_invalid_);
        }
        line(depth);
        text_ += '}';
    }

    void line(int depth) {
        text_ += '\n';
        text_.append(static_cast<std::size_t>(depth) * 2, ' ');
    }

    void key(int depth, std::string_view name) {
        line(depth);
        bool ignored = false;
        string(name, ignored);
        text_ += ": ";
    }

    // The library's escaping: the two-letter escapes where JSON has them, \u00xx for the other
    // control characters, everything else as it is. Sets `invalid` for text that is not UTF-8.
    void string(std::string_view value, bool& invalid) {
        text_ += '"';
        std::size_t plain = 0;  // start of the run of characters that are written as they are
        bool checked = false;   // the UTF-8 check runs once, from the first byte past ASCII
        for (std::size_t i = 0; i < value.size(); ++i) {
            const auto c = static_cast<unsigned char>(value[i]);
            if (c >= 0x80) {
                if (!checked && !is_valid_utf8(value.substr(i))) invalid = true;
                checked = true;
                continue;
            }
            if (c >= 0x20 && c != '"' && c != '\\') continue;
            text_.append(value.data() + plain, i - plain);
            plain = i + 1;
            switch (c) {
                case '"': text_ += "\\\""; break;
                case '\\': text_ += "\\\\"; break;
                case '\b': text_ += "\\b"; break;
                case '\t': text_ += "\\t"; break;
                case '\n': text_ += "\\n"; break;
                case '\f': text_ += "\\f"; break;
                case '\r': text_ += "\\r"; break;
                default: {
                    constexpr char hex[] = "0123456789abcdef";
                    const char escape[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF]};
                    text_.append(escape, sizeof escape);
                }
            }
        }
        text_.append(value.data() + plain, value.size() - plain);
        text_ += '"';
    }

    std::string text_;
    bool path_invalid_ = false;
    bool other_invalid_ = false;
};

// About as long as the written text: the pretty form adds some 130 bytes to an entry's texts.
std::size_t expected_size(const RollbackRecord& record) {
    std::size_t size = 128 + record.created_utc.size() + record.operation.size();
    for (const RollbackEntry& entry : record.entries) {
        size += 140 + entry.original_path.native().size() + entry.new_path.native().size() +
                (entry.error ? entry.error->size() + 24 : 0);
    }
    return size;
}

CoreError invalid_path_error() { return CoreError(JsonError{"path contains invalid UTF-8 characters"}); }

// The library's own writer: used only for texts that are not valid UTF-8, to fail as it fails.
OrderedJson record_to(const RollbackRecord& record) {
    OrderedJson run = OrderedJson::object();
    run["created_utc"] = record.created_utc;
    run["operation"] = record.operation;
    OrderedJson entries = OrderedJson::array();
    for (const RollbackEntry& entry : record.entries) {
        OrderedJson item = OrderedJson::object();
        item["original_path"] = entry.original_path.native();
        item["new_path"] = entry.new_path.native();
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
    std::size_t size = 32;
    for (const RollbackRecord& record : history.runs) size += expected_size(record);
    PrettyWriter writer(size);
    writer.history(history);
    if (writer.path_invalid()) return std::unexpected(invalid_path_error());
    if (!writer.other_invalid()) return writer.take();
    OrderedJson runs = OrderedJson::array();
    for (const RollbackRecord& record : history.runs) runs.push_back(record_to(record));
    OrderedJson document = OrderedJson::object();
    document["runs"] = std::move(runs);
    return dump(document);
}

CoreResult<std::string> record_to_json(const RollbackRecord& record) {
    PrettyWriter writer(expected_size(record));
    writer.record(record, 0);
    if (writer.path_invalid()) return std::unexpected(invalid_path_error());
    if (!writer.other_invalid()) return writer.take();
    return dump(record_to(record));
}

}  // namespace ovik
