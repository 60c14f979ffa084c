#pragma once

// The sink's answers to takes_text and takes_empty, by the address of the element's name (which
// lives as long as the dictionary). Every value of a header asks; a sink whose answers depend on the
// name alone has them kept by each thread for the next conversion with the same dictionary, so
// that a scan asks it about each name once.

#include <cstdint>
#include <memory>

#include "mxf_regxml/converter.hpp"
#include "pointer_cache.hpp"
#include "smpte/dictionary.hpp"

namespace mxf_regxml::detail {

struct NameAnswers {
    PointerCache text;   // the name's address where the sink takes the text, else null
    PointerCache empty;  // the same for empty elements
};

// Lends the calling thread's answers to one conversion, emptied first unless they are the same
// sink's (by DocumentSink::answers_by_name) with the same dictionary. A sink without that address,
// or a conversion started while the thread's answers are lent, gets answers of its own.
class NameAnswersLease {
public:
    NameAnswersLease(const DocumentSink& sink, const smpte::Dictionary& dictionary);
    ~NameAnswersLease();
    NameAnswersLease(const NameAnswersLease&) = delete;
    NameAnswersLease& operator=(const NameAnswersLease&) = delete;

    NameAnswers& answers() { return *answers_; }

private:
    std::unique_ptr<NameAnswers> own_;
    NameAnswers* answers_ = nullptr;
};

}  // namespace mxf_regxml::detail
