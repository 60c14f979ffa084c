#include "rollback/history_json.hpp"

#include <deque>
#include <span>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "pipeline/path_text.hpp"
#include "rollback/history_io.hpp"
#include "rollback/strict_json.hpp"

namespace ovik {
namespace {

using OrderedJson = nlohmann::ordered_json;

// The real format nests five levels deep (history, runs, run, entries, entry); keys this reader does
// not know may hold a little more, a hostile text no more than this.
constexpr std::size_t max_nesting = 16;

constexpr std::size_t no_run = static_cast<std::size_t>(-1);

// What a text kept in a record takes beside the record itself: nothing while it fits in the
// string, else a block of the heap (the allocator's header, rounded up to 16 bytes).
std::size_t text_cost(std::string_view text) {
    constexpr std::size_t in_place = 15;
    return text.size() <= in_place ? 0 : (text.size() + 1 + sizeof(std::size_t) + 15) & ~std::size_t{15};
}

// Runs and entries count twice their size: they are gathered, then moved into a list of their own.
constexpr std::size_t skipped_value_cost = 16;
constexpr std::size_t run_cost = 2 * sizeof(RollbackRecord);
constexpr std::size_t entry_cost = 2 * sizeof(RollbackEntry);

// Builds the records straight from the reader's events, keeping nothing else of the text: what a
// history costs to read follows what it holds, whatever shape a hostile text takes. Keys it does not
// know are read over with their values, each value counted as a small record.
class HistoryBuilder final : public JsonEvents {
public:
    HistoryBuilder(bool whole, HistoryReadBudget& budget) : whole_(whole), budget_(budget) {}

    std::vector<RollbackRecord> take_runs() { return take_all(runs_); }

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
        // A copy: the reader's own string keeps the room it has grown for the values to come.
        Frame& frame = frames_.back();
        frame.key.assign(name);
        // The keys of the open objects are held until their objects end (here, and by the reader,
        // which checks them for repeats): together with the records they stay within the budget.
        // Sixteen levels of seven distinct keys of 1 MiB each once held 112 MiB beside it.
        const std::size_t held = 2 * text_cost(name);
        frame.keys_held += held;
        keys_held_ += held;
        if (keys_held_ > budget_.bytes_left) {
            return fail(fmt::format("the rollback history would take more than {} MiB of memory",
                                    max_history_record_bytes >> 20));
        }
        return true;
    }
    bool end_object() override {
        const Frame frame = std::move(frames_.back());
        frames_.pop_back();
        keys_held_ -= frame.keys_held;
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
        if (frames_.back().role == Role::Entries) runs_.back().entries = take_all(entries_);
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
        std::size_t keys_held = 0;  // what the object's keys take while it is open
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

    template <class T>
    static std::vector<T> take_all(std::deque<T>& gathered) {
        std::vector<T> all;
        all.reserve(gathered.size());
        for (T& item : gathered) all.push_back(std::move(item));
        gathered.clear();
        return all;
    }

    // Counts what a record is about to take against the budget; false (with the reason) past it.
    bool charge(std::size_t bytes) {
        if (bytes + keys_held_ <= budget_.bytes_left) {
            budget_.bytes_left -= bytes;
            return true;
        }
        return fail(fmt::format("the rollback history would take more than {} MiB of memory",
                                max_history_record_bytes >> 20));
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
            if (!charge(run_cost)) return std::unexpected(false);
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
                if (!charge(run_cost)) return std::unexpected(false);
                runs_.emplace_back();
                current_run_ = index;
                return Role::Run;
            }
            case Role::Run: {
                RollbackRecord& run = runs_.back();
                if (frame.key == "created_utc" || frame.key == "operation") {
                    const bool created = frame.key == "created_utc";
                    auto value = text_of(frame, kind, text, created ? created_key : operation_key);
                    if (!value || !charge(text_cost(**value))) return std::unexpected(false);
                    if (created) run.created_utc = **value;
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
                if (!charge(entry_cost)) return std::unexpected(false);
                entries_.emplace_back();
                return Role::Entry;
            }
            case Role::Entry: {
                RollbackEntry& entry = entries_.back();
                if (frame.key == "original_path" || frame.key == "new_path") {
                    const bool original = frame.key == "original_path";
                    auto value = text_of(frame, kind, text, original ? original_key : new_key);
                    if (!value || !charge(text_cost(**value))) return std::unexpected(false);
                    // A copy holds exactly the text; the reader's own string grew by doubling as it read.
                    (original ? entry.original_path : entry.new_path) = StoredPath(std::string(**value));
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
                    if (!value || !charge(text_cost(**value))) return std::unexpected(false);
                    entry.error = **value;
                    return Role::Scalar;
                }
                break;
            }
            case Role::Skipped:
            case Role::Scalar: break;
        }
        // Read over, and counted all the same: a text of nothing else is refused as early as one of
        // records (history_read_bench, many_scalars).
        if (!charge(skipped_value_cost)) return std::unexpected(false);
        return compound ? Role::Skipped : Role::Scalar;
    }

    bool whole_;
    HistoryReadBudget& budget_;
    std::size_t keys_held_ = 0;  // by the open objects, out of what the budget has left
    // Gathered in blocks and moved into a list of their exact number once complete: a list grown by
    // doubling holds three times what it lists while it moves, and twice as much afterwards.
    std::deque<RollbackRecord> runs_;
    std::deque<RollbackEntry> entries_;  // those of the run being read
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

    // The first path that is not valid UTF-8, if any: it lives as long as the history written.
    const StoredPath* invalid_path() const { return invalid_path_; }
    bool other_invalid() const { return other_invalid_; }
    std::string take() { return std::move(text_); }

private:
    void entry(const RollbackEntry& entry, int depth) {
        text_ += '{';
        key(depth + 1, "original_path");
        path(entry.original_path);
        text_ += ',';
        key(depth + 1, "new_path");
        path(entry.new_path);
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

    void path(const StoredPath& value) {
        bool invalid = false;
        string(value.native(), invalid);
        if (invalid && invalid_path_ == nullptr) invalid_path_ = &value;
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
    const StoredPath* invalid_path_ = nullptr;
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

// Names the path: the history's text is refused whole, so without it the run that brought the path
// would fail naming nothing. A bad name comes from the user's folder or file, which only they can
// rename.
CoreError invalid_path_error(const StoredPath& path) {
    return CoreError(JsonError{fmt::format("{} cannot be recorded in the rollback history (path contains invalid UTF-8 "
                                           "characters): rename the folder or file so that its name is valid text, "
                                           "then process again",
                                           display_path(path.path()))});
}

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

namespace {

// The runs of a history (`whole`) or the one run of a record. A text held whole goes through the
// reader's own UTF-8 check; the pieces of a file are checked as they are read.
template <class Text>
CoreResult<std::vector<RollbackRecord>> runs_from_json(Text& text, bool whole, HistoryReadBudget& budget) {
    HistoryBuilder builder(whole, budget);
    if (auto read = read_strict_json(text, builder, max_nesting); !read) {
        return std::unexpected(CoreError(JsonError{read.error()}));
    }
    return builder.take_runs();
}

template <class Text>
CoreResult<RollbackHistory> history_from(Text& text, HistoryReadBudget& budget) {
    auto runs = runs_from_json(text, true, budget);
    if (!runs) return std::unexpected(std::move(runs.error()));
    return RollbackHistory{std::move(*runs)};
}

template <class Text>
CoreResult<RollbackRecord> record_from(Text& text, HistoryReadBudget& budget) {
    auto runs = runs_from_json(text, false, budget);
    if (!runs) return std::unexpected(std::move(runs.error()));
    return std::move(runs->front());
}

}  // namespace

CoreResult<RollbackHistory> history_from_json(std::string_view text, HistoryReadBudget& budget) {
    return history_from(text, budget);
}

CoreResult<RollbackRecord> record_from_json(std::string_view text, HistoryReadBudget& budget) {
    return record_from(text, budget);
}

CoreResult<RollbackHistory> history_from_json(JsonPieces& text, HistoryReadBudget& budget) {
    return history_from(text, budget);
}

CoreResult<RollbackRecord> record_from_json(JsonPieces& text, HistoryReadBudget& budget) {
    return record_from(text, budget);
}

namespace {

std::size_t runs_cost(std::span<const RollbackRecord> runs) {
    std::size_t cost = 0;
    for (const RollbackRecord& run : runs) {
        cost += run_cost + text_cost(run.created_utc) + text_cost(choice_text(run.operation));
        for (const RollbackEntry& entry : run.entries) {
            cost += entry_cost + text_cost(entry.original_path.native()) + text_cost(entry.new_path.native()) +
                    (entry.error ? text_cost(*entry.error) : 0);
        }
    }
    return cost;
}

}  // namespace

std::size_t history_read_cost(const RollbackHistory& history) { return runs_cost(history.runs); }

CoreResult<std::string> history_to_json(const RollbackHistory& history) {
    std::size_t size = 32;
    for (const RollbackRecord& record : history.runs) size += expected_size(record);
    PrettyWriter writer(size);
    writer.history(history);
    if (const StoredPath* invalid = writer.invalid_path()) return std::unexpected(invalid_path_error(*invalid));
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
    if (const StoredPath* invalid = writer.invalid_path()) return std::unexpected(invalid_path_error(*invalid));
    if (!writer.other_invalid()) return writer.take();
    return dump(record_to(record));
}

namespace {

// Cuts the error texts longer than `cap` bytes to `cap` (at a character's start) and marks the cut;
// a cap of 0 removes them. False when none was longer.
bool cut_errors(std::vector<RollbackRecord>& runs, std::size_t cap) {
    bool cut = false;
    for (RollbackRecord& run : runs) {
        for (RollbackEntry& entry : run.entries) {
            if (!entry.error || entry.error->size() <= cap) continue;
            cut = true;
            if (cap == 0) {
                entry.error.reset();
                continue;
            }
            std::size_t end = cap;
            while (end > 0 && (static_cast<unsigned char>((*entry.error)[end]) & 0xC0) == 0x80) --end;
            entry.error->resize(end);
            *entry.error += "\u2026";
        }
    }
    return cut;
}

bool readable(const std::string& text, std::span<const RollbackRecord> runs) {
    return text.size() <= max_history_bytes && runs_cost(runs) <= max_history_record_bytes;
}

template <class Write>
CoreResult<std::string> readable_text(std::vector<RollbackRecord> runs, const Write& write) {
    for (std::size_t cap = 1024;; cap /= 2) {
        if (!cut_errors(runs, cap) && cap > 0) continue;
        RollbackHistory cut{std::move(runs)};
        auto text = write(cut);
        if (!text || readable(*text, cut.runs)) return text;
        if (cap == 0) {
            return std::unexpected(CoreError::io(fmt::format(
                "the rollback history would hold more than {} MiB of text or {} MiB of records, more than can be read "
                "back",
                max_history_bytes >> 20, max_history_record_bytes >> 20)));
        }
        runs = std::move(cut.runs);
    }
}

}  // namespace

CoreResult<std::string> readable_history_text(const RollbackHistory& history) {
    auto text = history_to_json(history);
    if (!text || readable(*text, history.runs)) return text;
    return readable_text(history.runs, [](const RollbackHistory& cut) { return history_to_json(cut); });
}

CoreResult<std::string> readable_record_text(const RollbackRecord& record) {
    auto text = record_to_json(record);
    if (!text || readable(*text, std::span(&record, 1))) return text;
    return readable_text({record}, [](const RollbackHistory& cut) { return record_to_json(cut.runs.front()); });
}

}  // namespace ovik
