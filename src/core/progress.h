#pragma once

// The progress of a running operation as the operations report it. The main
// window implements it with its progress bar; tests record the values.
class Progress {
public:
    virtual ~Progress() = default;

    // Sets the progress to `value`, 0 (nothing done) to 100 (all done); a
    // value above 100 counts as done. The window is redrawn at once.
    virtual void bar_update(double value) = 0;
};
