#pragma once

// The native folder picker behind a small interface: the only way, with native drag and drop,
// in which a path enters the program from the user.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace web_view {

struct FolderPickRequest {
    std::string title;
    bool multiple = false;
    std::optional<std::filesystem::path> start_folder;
};

class FolderPicker {
public:
    using Done = std::function<void(std::vector<std::filesystem::path>)>;
    virtual ~FolderPicker() = default;
    // Shows the picker; `done` runs later on the UI thread with the chosen folders (none when
    // the user cancelled).
    virtual void pick(FolderPickRequest request, Done done) = 0;
};

// For tests: records each request and answers it with the next prepared answer (none when no
// answer is left), at once.
class FakeFolderPicker final : public FolderPicker {
public:
    void answer_next(std::vector<std::filesystem::path> folders) { answers_.push_back(std::move(folders)); }
    void pick(FolderPickRequest request, Done done) override {
        requests.push_back(std::move(request));
        std::vector<std::filesystem::path> answer;
        if (!answers_.empty()) {
            answer = std::move(answers_.front());
            answers_.erase(answers_.begin());
        }
        done(std::move(answer));
    }

    std::vector<FolderPickRequest> requests;

private:
    std::vector<std::vector<std::filesystem::path>> answers_;
};

}  // namespace web_view
