// The summaries at the head of a stage's report folder and of the whole compilation report.
#pragma once

class CMP_FACADE;

enum CUT_SUMMARY_TYPE : int {
    CUT_SUMMARY_FLOW = 0, // only the one of the whole report
    CUT_SUMMARY_SYNTHESIS = 1,
    CUT_SUMMARY_FITTER = 2,
    CUT_SUMMARY_CHECK_IOS = 9,
};

enum CUT_PROCESSING_STATUS : int { CUT_STATUS_IN_PROGRESS = 0, CUT_STATUS_SUCCESSFUL = 1, CUT_STATUS_FAILED = 2 };

// Rewrites the flow summary, and the stage's own in the report's current folder. Once a part is the current device,
// the use of its resources is given against what it has.
void cut_rpt_update_summary(const CMP_FACADE* facade, CUT_SUMMARY_TYPE type, CUT_PROCESSING_STATUS status);
