#include "RefIrBatchThread.h"

#include "IRFileParser.h"
#include "TonmiraSession.h"

#include <algorithm>

RefIrBatchThread::ReferenceResult RefIrBatchThread::makeReference(TonmiraProcessing* engine, const juce::File& file,
                                                                  int channel, REFERENCE& out, bool* stereo)
{
    if (stereo != nullptr)
        *stereo = false;
    if (engine == nullptr)
        return ReferenceResult::noEngine;
    if (whyNotReadable(file).isNotEmpty())
        return ReferenceResult::unreadable;

    IRFileParser parser{ juce::StringArray(file.getFullPathName()) };
    auto data = std::make_unique<IR_DATA>();
    if (!parser.parseNextFile(*data) || !data->valid)
        return ReferenceResult::unreadable;
    if (stereo != nullptr)
        *stereo = data->stereo;

    std::vector<double> x(data->stereo && channel == 2 ? data->right : data->left,
                          (data->stereo && channel == 2 ? data->right : data->left) + IR_DATA::kBufferSize);
    TonmiraSession::prepareReferenceInput(x.data(), data->sampleCount);
    if (std::all_of(x.begin(), x.end(), [](double v) { return v == 0.0; }))
        return ReferenceResult::silent;

    out.re.assign((size_t) IR_DATA::kBufferSize, 0.0);
    out.im.assign((size_t) IR_DATA::kBufferSize, 0.0);
    // Already faded as the session fades slot 8: the transform takes the whole buffer.
    engine->refIrFFT(x.data(), IR_DATA::kBufferSize, out.re.data(), out.im.data());
    return ReferenceResult::ok;
}

RefIrBatchThread::RefIrBatchThread(TonmiraServices* services, juce::Array<juce::File> fileList,
                                   const juce::File& inRoot, const juce::File& outRoot,
                                   std::atomic<double>* progressValue, TONMIRA_OUTPUT_FORMAT_ID outputFormat,
                                   REFERENCE ref)
    : Viv2UzaThread("Ref IR Batch Thread", kLogFileName, services, fileList, fileList.size(), inRoot, outRoot,
                    progressValue, outputFormat),
      reference(std::move(ref))
{
    // Without a reference spectrum there is nothing to correct by.
    if (reference.re.size() != (size_t) IR_DATA::kBufferSize || reference.im.size() != (size_t) IR_DATA::kBufferSize)
        processing = nullptr;
}

RefIrBatchThread::~RefIrBatchThread()
{
    stopWorker();
}

bool RefIrBatchThread::prepareChannel(double* x, const IR_DATA& data, int)
{
    TonmiraSession::prepareChainInput(x, data.sampleCount);
    return processing->correctByReference(x, reference.re.data(), reference.im.data());
}
