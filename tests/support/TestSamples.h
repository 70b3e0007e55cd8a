#pragma once

#include "common/SampleRecords.h"

// The patient and order data of a measured sample, every field set, with a
// non-ASCII name: sample "A001", patient "P123".
SampleInfo testPatientInfo();
