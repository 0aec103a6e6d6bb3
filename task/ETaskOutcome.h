#pragma once

// How a background job ended. A job that reads a file compares the file's status before and
// after and ends with SourceChanged when the file changed under it: what it found then belongs
// to neither state of the file.
enum class ETaskOutcome {
    Done,
    Stopped,
    SourceChanged,
};
