#pragma once

#include "common/SampleRecords.h"

#include <QByteArray>

class LisClient;

// A measured sample as the analyzer software sends it in full: the 29
// results with units and ranges, three histograms of 256 channels and a DIFF
// scattergram of 1000 points in three series (x, y, z), sample "20240301-0001"
// of differential kind 5.
SampleData fullSample();

// The ORU^R01 of a sample as the analyzer software sends it (about 43 KB for
// fullSample): binary histograms and the DIFF points as three series without
// point classes. Built by client, whose control-id counter gives MSH-10; the
// histogram and scattergram transfer methods of the settings object apply.
QByteArray analyzerSampleMessage(LisClient &client, const SampleData &sample);
