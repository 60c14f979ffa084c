#pragma once

// The shared test support under the name the MXF reader's tests still include.

#include "test_support/files.hpp"
#include "test_support/mxf_records.hpp"
#include "test_support/scratch_folder.hpp"
