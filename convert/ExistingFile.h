#pragma once

#include <QString>

#include <functional>

namespace pixolt {

// What to do with an output file that already exists. The first three hold
// for one file, the next three for every further file of the run.
enum ExistingFileChoice : qint8 {
    NoChoice = 0, // nothing chosen yet (the question was dismissed): write nothing
    Overwrite = 1,
    Rename = 2,
    Skip = 3,
    OverwriteAll = 4,
    RenameAll = 5,
    SkipAll = 6,
};

// The run's memory of the user's answer. A run starts with nothing chosen and
// a question for the first existing file; it ends by going back to that.
struct ExistingFileMemory {
    qint8 ExistingFileAction = NoChoice;
    bool AskEachTime = true;

    // The memory after the answer `choice` (1 to 6): a choice for all files
    // stops the questions.
    void Choose(ExistingFileChoice choice) {
        ExistingFileAction = choice;
        AskEachTime = choice < OverwriteAll;
    }
    void Reset() {
        ExistingFileAction = NoChoice;
        AskEachTime = true;
    }
};

bool WritesOver(qint8 action);    // overwrite, overwrite all
bool WritesRenamed(qint8 action); // rename, rename all

// Asks the user what to do with an existing output file. Implemented by the
// window's dialog and by tests and the command-line converter, which answer
// at once. `Ask` updates `memory` by the answer (a dismissed question leaves it
// as it is) and then calls `answered` exactly once, on the thread that asked,
// either before returning or later from the event loop. The memory outlives
// the question.
class ExistingFileAsker {
public:
    virtual ~ExistingFileAsker() = default;
    virtual void Ask(const QString& outputPath, ExistingFileMemory& memory,
                     std::function<void()> answered) = 0;
};

// An asker that gives the same answer every time without asking anybody.
class FixedAnswer : public ExistingFileAsker {
public:
    explicit FixedAnswer(ExistingFileChoice choice) : choice_(choice) {}
    void Ask(const QString&, ExistingFileMemory& memory, std::function<void()> answered) override {
        memory.Choose(choice_);
        answered();
    }

private:
    ExistingFileChoice choice_;
};

} // namespace pixolt
