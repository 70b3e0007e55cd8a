#pragma once

// How histograms and scattergrams go into result messages to the LIS: the
// value of LISSetting/HistogramTransMethod and LISSetting/ScattergramTransMethod.
// Any other value behaves as TRANS_METHOD_NONE.
enum TransMethod : int {
    // Histograms: no curve and no picture (the discriminator lines still go);
    // scattergrams: nothing.
    TRANS_METHOD_NONE = 0,
    // The curve values, points, point classes and BASO colours as Base64
    // octet streams.
    TRANS_METHOD_BINARY = 1,
    // The stored pictures: PNG histograms, BMP scattergrams.
    TRANS_METHOD_PICTURE = 2,
};
