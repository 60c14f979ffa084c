#pragma once

// Everything of the naming in one include: resolution classes, package grouping and essence gaps,
// the Namer with both naming modes, date tokens and file-name sanitizing.

#include "naming/date_token.hpp"     // IWYU pragma: export
#include "naming/grouping.hpp"       // IWYU pragma: export
#include "naming/namer.hpp"          // IWYU pragma: export
#include "naming/resolution.hpp"     // IWYU pragma: export
#include "naming/sanitize.hpp"       // IWYU pragma: export
