/*
 * Gives a conversion the thread's remembered sink answers, clearing both caches when the sink's
 * key or the dictionary's serial differs from the one stored.
 */
#include "name_answers.hpp"

namespace mxf_regxml::detail {

NameAnswersLease::NameAnswersLease(const DocumentSink& sink, const smpte::Dictionary& dictionary)
    : answers_(sink.answers_by_name() != nullptr) {
    const void* key = sink.answers_by_name();
    if (answers_->sink != key || answers_->dictionary_serial != dictionary.serial()) {
        answers_->text.clear();
        answers_->empty.clear();
        answers_->sink = key;
        answers_->dictionary_serial = dictionary.serial();
    }
}

}  // namespace mxf_regxml::detail
