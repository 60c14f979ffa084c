#include "name_answers.hpp"

namespace mxf_regxml::detail {
namespace {

struct ThreadAnswers {
    NameAnswers answers;
    const void* sink = nullptr;
    std::uint64_t dictionary_serial = 0;
    bool lent = false;
};

ThreadAnswers& thread_answers() {
    thread_local ThreadAnswers answers;
    return answers;
}

}  // namespace

NameAnswersLease::NameAnswersLease(const DocumentSink& sink, const smpte::Dictionary& dictionary) {
    const void* key = sink.answers_by_name();
    ThreadAnswers& shared = thread_answers();
    if (key == nullptr || shared.lent) {
        own_ = std::make_unique<NameAnswers>();
        answers_ = own_.get();
        return;
    }
    shared.lent = true;
    answers_ = &shared.answers;
    if (shared.sink != key || shared.dictionary_serial != dictionary.serial()) {
        shared.answers.text.clear();
        shared.answers.empty.clear();
        shared.sink = key;
        shared.dictionary_serial = dictionary.serial();
    }
}

NameAnswersLease::~NameAnswersLease() {
    if (!own_) thread_answers().lent = false;
}

}  // namespace mxf_regxml::detail
