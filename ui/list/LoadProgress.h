#pragma once

#include "busy/BusyCommand.h"

#include <QProgressBar>

#include <cstdint>

// The progress bar during a long load: a busy bar while folders are
// searched, then the files read of the total; as it was once the load is
// done. It changes only when the window breathes: a bar repaints at once on
// every change, which would cost more than the reads.
class TLoadProgress {
public:
    explicit TLoadProgress(QProgressBar* Bar)
        : FBar(Bar), FMin(Bar->minimum()), FMax(Bar->maximum()), FValue(Bar->value()) {}
    ~TLoadProgress() {
        FBar->setRange(FMin, FMax);
        FBar->setValue(FValue);
    }
    void Searching() {
        if (TBusyCommand::Due()) {
            FBar->setRange(0, 0);
            TBusyCommand::Breathe();
        }
    }
    void Read(std::int32_t Done, std::int32_t Total) {
        if (TBusyCommand::Due()) {
            FBar->setRange(0, Total);
            FBar->setValue(Done);
            TBusyCommand::Breathe();
        }
    }

private:
    QProgressBar* FBar;
    int FMin, FMax, FValue;
};
