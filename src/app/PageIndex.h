#pragma once

// Positions of the four pages in the main window's page stack; the result
// intake uses them to know which page to refresh.
enum PageIndex : int {
    PAGE_SAMPLE = 0,
    PAGE_REVIEW = 1,
    PAGE_QC = 2,
    PAGE_SETTING = 3,
};
