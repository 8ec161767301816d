#pragma once

// Checks a benchmark file runs before any measurement: a benchmark that
// measures the wrong thing is worse than none.
bool jsonBenchRepliesAreValid();
