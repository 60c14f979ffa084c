#pragma once

// The sink's answers to takes_text and takes_empty, by the address of the element's name (which
// lives as long as the dictionary). Every value of a header asks; a sink whose answers depend on the
// name alone has them kept by each thread for the next conversion with the same dictionary, so
// that a scan asks it about each name once.

#include <cstdint>

#include "mxf_regxml/converter.hpp"
#include "pointer_cache.hpp"
#include "smpte/dictionary.hpp"
#include "thread_loan.hpp"

namespace mxf_regxml::detail {

struct NameAnswers {
    PointerCache text;   // the name's address where the sink takes the text, else null
    PointerCache empty;  // the same for empty elements
    const void* sink = nullptr;  // the DocumentSink::answers_by_name of the sink that answered
    std::uint64_t dictionary_serial = 0;
};

// Lends the calling thread's answers to one conversion, emptied first unless they are the same
// sink's (by DocumentSink::answers_by_name) with the same dictionary. A sink without that address,
// or a conversion started while the thread's answers are lent, gets answers of its own.
class NameAnswersLease {
public:
    NameAnswersLease(const DocumentSink& sink, const smpte::Dictionary& dictionary);

    NameAnswers& answers() { return *answers_; }

private:
    ThreadLoan<NameAnswers> answers_;
};

}  // namespace mxf_regxml::detail
