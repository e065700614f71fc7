/*
 * Runs the Ref IR Batch worker. makeReference builds the reference spectrum on the message thread,
 * and the constructor stores it and points the shared channel converter at prepareChannel. Before
 * the run, beginBatch checks the spectrum's size and reorders .ir/dump pairs. processFile then
 * hands each file to the converter, which calls prepareChannel once per channel.
 */
#include "RefIrBatchThread.h"

#include "IRConversions.h"
#include "IRFileParser.h"
#include "IRUtilitiesDsp.h"
#include "TonmiraSession.h"

#include <algorithm>
#include <map>

RefIrBatchThread::ReferenceResult RefIrBatchThread::makeReference(const juce::File& file, int channel, REFERENCE& out,
                                                                  bool* stereo)
{
    // Cleared first, so a caller sees false when the file cannot be read.
    if (stereo != nullptr)
        *stereo = false;
    if (whyNotReadable(file).isNotEmpty())
        return ReferenceResult::unreadable;

    IRFileParser parser{ juce::StringArray(file.getFullPathName()) };
    auto data = std::make_unique<IR_DATA>();
    if (!parser.parseNextFile(*data) || !data->valid)
        return ReferenceResult::unreadable;
    if (stereo != nullptr)
        *stereo = data->stereo;

    // Channel 2 picks the right buffer only for a stereo file; any other channel, or a mono file,
    // takes the left. The copy spans the whole buffer, not just sampleCount.
    std::vector<double> x(data->stereo && channel == 2 ? data->right : data->left,
                          (data->stereo && channel == 2 ? data->right : data->left) + IR_DATA::kBufferSize);
    TonmiraSession::prepareReferenceInput(x.data(), data->sampleCount);
    // Checked after preparation, so a file whose samples are all zero once prepared counts as
    // silent.
    if (std::all_of(x.begin(), x.end(), [](double v) { return v == 0.0; }))
        return ReferenceResult::silent;

    // Both vectors take exactly kBufferSize bins, the size beginBatch requires before a run.
    out.re.assign((size_t) IR_DATA::kBufferSize, 0.0);
    out.im.assign((size_t) IR_DATA::kBufferSize, 0.0);
    // Already faded as the session fades slot 8: the transform takes the whole buffer.
    refIrFFT(x.data(), IR_DATA::kBufferSize, out.re.data(), out.im.data());
    return ReferenceResult::ok;
}

RefIrBatchThread::RefIrBatchThread(juce::Array<juce::File> fileList, const juce::File& inRoot,
                                   const juce::File& outRoot, std::atomic<double>* progressValue,
                                   TONMIRA_OUTPUT_FORMAT_ID outputFormat, REFERENCE ref)
    : ToolBatchThread("Ref IR Batch Thread", kLogFileName, fileList, fileList.size(), inRoot, outRoot, progressValue),
      reference(std::move(ref)),
      channels(*this, outputFormat, "Invalid IR file: ",
               [this](double* x, const IR_DATA& data, int) { return prepareChannel(x, data); },
               kQuelvarDumpNotCorrectedText)
{
}

RefIrBatchThread::~RefIrBatchThread()
{
    stopWorker();
}

bool RefIrBatchThread::beginBatch()
{
    // Without a reference spectrum there is nothing to correct by.
    if (reference.re.size() != (size_t) IR_DATA::kBufferSize || reference.im.size() != (size_t) IR_DATA::kBufferSize)
        return false;

    // The .ir file of a pair goes before its dump, in the places the two hold in the list (a name
    // sorts it after the dump when the dump's extension is in capitals, "Mix.SYX").
    std::map<juce::String, int> dumps;
    // Example: [a/Mix.syx, b.wav, a/Mix.ir] records the dump at 0, then at 2 swaps it to
    // [a/Mix.ir, b.wav, a/Mix.syx]. An .ir already listed before its dump is left where it is.
    for (int i = 0; i < fileCount; ++i)
    {
        const auto& file = files.getReference(i);
        const auto pair = file.getParentDirectory().getFullPathName() + "/" + file.getFileNameWithoutExtension();
        if (file.hasFileExtension("syx"))
            dumps.emplace(pair, i);
        else if (const auto dump = dumps.find(pair); dump != dumps.end() && file.hasFileExtension("ir"))
        {
            files.swap(dump->second, i);
            // Erased, so a later file of the same key finds no dump and stays in place.
            dumps.erase(dump);
        }
    }
    return true;
}

void RefIrBatchThread::processFile(int, const juce::File& file)
{
    channels.convertFile(file);
}

bool RefIrBatchThread::prepareChannel(double* x, const IR_DATA& data)
{
    // The bool returned is what the converter gets back from the lambda wired in the constructor.
    TonmiraSession::prepareChainInput(x, data.sampleCount);
    return IRConversions::correctByReference(x, reference.re.data(), reference.im.data());
}
