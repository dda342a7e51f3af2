// The results log viewer and the global keys of `tutor` that the shell gives
// the key reader: F1 opens the viewer wherever a key is read.
#pragma once
#include <cstdint>

void ShowResultsLog();
// The log row the viewer shows first; it stays where it was left between views.
int16_t ViewerTop();
void ResetViewerState();
// Hands the key reader the hook that opens the viewer on F1.
void InstallGlobalKeys();
