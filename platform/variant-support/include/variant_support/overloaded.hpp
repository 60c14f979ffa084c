#pragma once

// One visitor made of several lambdas, one per alternative of a variant:
//   std::visit(variant_support::Overloaded{[](const A&) { ... }, [](const B&) { ... }}, value);

namespace variant_support {

template <class... Visitors>
struct Overloaded : Visitors... {
    using Visitors::operator()...;
};

}  // namespace variant_support
