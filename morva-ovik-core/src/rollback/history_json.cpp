#include "rollback/history_json.hpp"

#include <algorithm>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "pipeline/path_text.hpp"
#include "rollback/strict_json.hpp"

namespace ovik {
namespace {

using OrderedJson = nlohmann::ordered_json;
using Failure = std::unexpected<std::string>;

// The real format nests five levels deep (history, runs, run, entries, entry); keys this reader does
// not know may hold a little more, a hostile text no more than this.
constexpr std::size_t max_nesting = 16;

constexpr std::size_t no_run = static_cast<std::size_t>(-1);

// Builds the records straight from the reader's events, keeping nothing else of the text: what a
// history costs to read follows what it holds, whatever shape a hostile text takes. Keys it does not
// know are read over with their values.
class HistoryBuilder final : public JsonEvents {
public:
    HistoryBuilder(bool whole, HistoryReadBudget& budget) : whole_(whole), budget_(budget) {}

    std::vector<RollbackRecord>& runs() { return runs_; }

    bool scalar(JsonValueKind kind, std::string& text) override { return open(kind, text).has_value(); }
    bool start_object() override {
        std::string none;
        auto role = open(JsonValueKind::Object, none);
        if (!role) return false;
        frames_.push_back(Frame{*role, current_run_, current_entry_});
        return true;
    }
    bool start_array() override {
        std::string none;
        auto role = open(JsonValueKind::Array, none);
        if (!role) return false;
        frames_.push_back(Frame{*role, current_run_, current_entry_});
        return true;
    }
    bool key(std::string& name) override {
        frames_.back().key = std::move(name);
        return true;
    }
    bool end_object() override {
        const Frame frame = std::move(frames_.back());
        frames_.pop_back();
        const char* missing = nullptr;
        if (frame.role == Role::History) {
            if (!(frame.seen & runs_key)) missing = "runs";
        } else if (frame.role == Role::Run) {
            if (!(frame.seen & created_key)) missing = "created_utc";
            else if (!(frame.seen & entries_key)) missing = "entries";
            else if (!(frame.seen & operation_key)) runs_.back().operation = "rename";
        } else if (frame.role == Role::Entry) {
            if (!(frame.seen & original_key)) missing = "original_path";
            else if (!(frame.seen & new_key)) missing = "new_path";
            else if (!(frame.seen & status_key)) missing = "status";
        }
        if (missing != nullptr) return fail(fmt::format("missing key \"{}\" in {}", missing, where(frame)));
        return true;
    }
    bool end_array() override {
        frames_.pop_back();
        return true;
    }

private:
    enum class Role { History, Runs, Run, Entries, Entry, Skipped, Scalar };
    enum : unsigned {
        runs_key = 1,
        created_key = 2,
        operation_key = 4,
        entries_key = 8,
        original_key = 16,
        new_key = 32,
        status_key = 64,
    };
    struct Frame {
        Role role;
        std::size_t run = no_run;  // the run it belongs to, no_run for the single run form
        std::size_t entry = 0;     // the entry it is, for an entry
        std::string key;           // an object's key whose value comes next
        unsigned seen = 0;         // the keys of the record already given
        std::size_t count = 0;     // an array's elements so far
    };

    std::string where(const Frame& frame) const {
        switch (frame.role) {
            case Role::History: return "the history object";
            case Role::Run: return frame.run == no_run ? "the run object" : fmt::format("runs[{}]", frame.run);
            case Role::Entry:
                return frame.run == no_run ? fmt::format("entries[{}]", frame.entry)
                                           : fmt::format("runs[{}].entries[{}]", frame.run, frame.entry);
            default: return "the value";
        }
    }

    // Counts what a record is about to take against the budget; false (with the reason) past it.
    // Runs and entries count twice their size: the lists holding them grow by doubling.
    bool charge(std::size_t bytes) {
        if (bytes <= budget_.bytes_left) {
            budget_.bytes_left -= bytes;
            return true;
        }
        return fail(fmt::format("the rollback history would take more than {} MiB of memory",
                                max_history_record_bytes >> 20));
    }
    // A path keeps its text and, apart, each of its components: a short text of many "/" costs far
    // more than its length.
    static std::size_t path_cost(const std::string& text) {
        const auto parts = static_cast<std::size_t>(std::count(text.begin(), text.end(), '/')) + 1;
        return text.size() + parts * (sizeof(std::filesystem::path) + sizeof(std::size_t));
    }

    bool fail(std::string message) {
        failure = std::move(message);
        return false;
    }
    std::unexpected<bool> refuse(std::string message) {
        fail(std::move(message));
        return std::unexpected(false);
    }

    // A string value for `key` of the frame, or a failure naming what was found.
    std::expected<std::string*, bool> text_of(Frame& frame, JsonValueKind kind, std::string& text, unsigned bit) {
        if (kind != JsonValueKind::String) {
            return refuse(fmt::format("\"{}\" in {} must be a string, found {}", frame.key, where(frame),
                                      json_kind_word(kind)));
        }
        frame.seen |= bit;
        return &text;
    }

    // Decides what the value about to be read is: records what it gives and returns the role of the
    // object or array it opens.
    std::expected<Role, bool> open(JsonValueKind kind, std::string& text) {
        const bool compound = kind == JsonValueKind::Object || kind == JsonValueKind::Array;
        if (frames_.empty()) {
            if (kind != JsonValueKind::Object) {
                return refuse(fmt::format("{} must be an object, found {}", whole_ ? "the history" : "the run object",
                                          json_kind_word(kind)));
            }
            if (whole_) return Role::History;
            if (!charge(2 * sizeof(RollbackRecord))) return std::unexpected(false);
            runs_.emplace_back();
            current_run_ = no_run;
            return Role::Run;
        }
        Frame& frame = frames_.back();
        switch (frame.role) {
            case Role::History:
                if (frame.key != "runs") break;
                if (kind != JsonValueKind::Array) {
                    return refuse(fmt::format("\"runs\" in the history object must be an array, found {}",
                                              json_kind_word(kind)));
                }
                frame.seen |= runs_key;
                return Role::Runs;
            case Role::Runs: {
                const std::size_t index = frame.count++;
                if (kind != JsonValueKind::Object) {
                    return refuse(fmt::format("runs[{}] must be an object, found {}", index, json_kind_word(kind)));
                }
                if (!charge(2 * sizeof(RollbackRecord))) return std::unexpected(false);
                runs_.emplace_back();
                current_run_ = index;
                return Role::Run;
            }
            case Role::Run: {
                RollbackRecord& run = runs_.back();
                if (frame.key == "created_utc" || frame.key == "operation") {
                    const bool created = frame.key == "created_utc";
                    auto value = text_of(frame, kind, text, created ? created_key : operation_key);
                    if (!value || !charge((*value)->size())) return std::unexpected(false);
                    (created ? run.created_utc : run.operation) = std::move(**value);
                    return Role::Scalar;
                }
                if (frame.key != "entries") break;
                if (kind != JsonValueKind::Array) {
                    return refuse(fmt::format("\"entries\" in {} must be an array, found {}", where(frame),
                                              json_kind_word(kind)));
                }
                frame.seen |= entries_key;
                return Role::Entries;
            }
            case Role::Entries: {
                const std::size_t index = frame.count++;
                current_entry_ = index;
                if (kind != JsonValueKind::Object) {
                    const Frame entry{Role::Entry, frame.run, index};
                    return refuse(fmt::format("{} must be an object, found {}", where(entry), json_kind_word(kind)));
                }
                if (!charge(2 * sizeof(RollbackEntry))) return std::unexpected(false);
                runs_.back().entries.emplace_back();
                return Role::Entry;
            }
            case Role::Entry: {
                RollbackEntry& entry = runs_.back().entries.back();
                if (frame.key == "original_path" || frame.key == "new_path") {
                    const bool original = frame.key == "original_path";
                    auto value = text_of(frame, kind, text, original ? original_key : new_key);
                    if (!value || !charge(path_cost(**value))) return std::unexpected(false);
                    (original ? entry.original_path : entry.new_path) = std::move(**value);
                    return Role::Scalar;
                }
                if (frame.key == "status") {
                    auto value = text_of(frame, kind, text, status_key);
                    if (!value) return std::unexpected(false);
                    const auto status = status_from_name(**value);
                    if (!status) {
                        return refuse(fmt::format(
                            "unknown status \"{}\" in {}; expected Planned, Done, Failed or RolledBack", **value,
                            where(frame)));
                    }
                    entry.status = *status;
                    return Role::Scalar;
                }
                if (frame.key == "error") {
                    if (kind == JsonValueKind::Null) return Role::Scalar;
                    auto value = text_of(frame, kind, text, 0);
                    if (!value || !charge((*value)->size())) return std::unexpected(false);
                    entry.error = std::move(**value);
                    return Role::Scalar;
                }
                break;
            }
            case Role::Skipped:
            case Role::Scalar: break;
        }
        return compound ? Role::Skipped : Role::Scalar;
    }

    bool whole_;
    HistoryReadBudget& budget_;
    std::vector<RollbackRecord> runs_;
    std::vector<Frame> frames_;
    std::size_t current_run_ = no_run;
    std::size_t current_entry_ = 0;
};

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
    HistoryReadBudget budget;
    return history_from_json(text, budget);
}

std::expected<RollbackRecord, std::string> record_from_json(std::string_view text) {
    HistoryReadBudget budget;
    return record_from_json(text, budget);
}

std::expected<RollbackHistory, std::string> history_from_json(std::string_view text, HistoryReadBudget& budget) {
    HistoryBuilder builder(true, budget);
    if (auto read = read_strict_json(text, builder, max_nesting); !read) return Failure(read.error());
    return RollbackHistory{std::move(builder.runs())};
}

std::expected<RollbackRecord, std::string> record_from_json(std::string_view text, HistoryReadBudget& budget) {
    HistoryBuilder builder(false, budget);
    if (auto read = read_strict_json(text, builder, max_nesting); !read) return Failure(read.error());
    return std::move(builder.runs().front());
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
