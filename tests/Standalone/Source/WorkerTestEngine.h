#pragma once

#include <FakeServices.h>
#include <TonmiraProcessing.h>

namespace WorkerTestIrFiles
{
// An engine the workers can use, wired to the fake central component, without its thread.
struct ScanEngine
{
    explicit ScanEngine(FakeServices& services)
    {
        engine.initializeClassVariables(nullptr, &services, false);
        services.processing = &engine;
    }
    TonmiraProcessing engine;
};
} // namespace WorkerTestIrFiles
