#pragma once

#include "common/SampleRecords.h"

// Sample A001 of an inpatient with every patient field filled, as the order
// and result messages carry it.
SampleInfo patientSampleInfo();
