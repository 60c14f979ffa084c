#include "rollback/history_json.hpp"

#include <algorithm>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "pipeline/path_text.hpp"
#include "rollback/strict_json.hpp"

namespace ovik {
namespace {

using OrderedJson = nlohmann::ordered_json;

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
            else if (!(frame.seen & operation_key)) runs_.back().operation = std::unexpected(std::string("rename"));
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
                    if (created) run.created_utc = std::move(**value);
                    else run.operation = run_operation_from_text(**value);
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
        string(choice_text(record.operation), other_invalid_);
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
    std::size_t size = 128 + record.created_utc.size() + choice_text(record.operation).size();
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
    run["operation"] = std::string(choice_text(record.operation));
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

CoreResult<RollbackHistory> history_from_json(std::string_view text) {
    HistoryReadBudget budget;
    return history_from_json(text, budget);
}

CoreResult<RollbackRecord> record_from_json(std::string_view text) {
    HistoryReadBudget budget;
    return record_from_json(text, budget);
}

CoreResult<RollbackHistory> history_from_json(std::string_view text, HistoryReadBudget& budget) {
    HistoryBuilder builder(true, budget);
    if (auto read = read_strict_json(text, builder, max_nesting); !read) {
        return std::unexpected(CoreError(JsonError{read.error()}));
    }
    return RollbackHistory{std::move(builder.runs())};
}

CoreResult<RollbackRecord> record_from_json(std::string_view text, HistoryReadBudget& budget) {
    HistoryBuilder builder(false, budget);
    if (auto read = read_strict_json(text, builder, max_nesting); !read) {
        return std::unexpected(CoreError(JsonError{read.error()}));
    }
    return std::move(builder.runs().front());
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
