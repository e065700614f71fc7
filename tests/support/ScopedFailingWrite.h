#pragma once

#include <ZELFileUtilities.h>

#include <juce_core/juce_core.h>

// While it lives, one stage of the whole-file writes (ZELFile_ReplaceContents) fails for one
// target, or for every target when none is given, as a full or failing disk would; with an error
// number (ENOSPC for a full disk, EROFS, EIO...) the failure carries it as the system would.
class ScopedFailingWrite : public ZELFileFaultInjector
{
public:
    explicit ScopedFailingWrite(ZEL_FILE_WRITE_STAGE stageToFail, juce::File only = {}, int systemError = 0)
        : stage(stageToFail), target(std::move(only)), error(systemError)
    {
        ZELFile_SetFaultInjector(this);
    }
    ~ScopedFailingWrite() override { ZELFile_SetFaultInjector(nullptr); }

    bool shouldFail(ZEL_FILE_WRITE_STAGE s, const juce::File& t) override
    {
        return s == stage && (target == juce::File() || t == target);
    }
    int failureError(ZEL_FILE_WRITE_STAGE, const juce::File&) override { return error; }

    ScopedFailingWrite(const ScopedFailingWrite&) = delete;
    ScopedFailingWrite& operator=(const ScopedFailingWrite&) = delete;

private:
    ZEL_FILE_WRITE_STAGE stage;
    juce::File target;
    int error;
};
