// Session documents (.cls) on arbitrary bytes: the XML gate, the framework's parser behind it,
// and the session reading, checking and applying a document, its slots' files re-imported. No
// input may crash or read out of bounds. A document that is refused leaves the open session
// exactly as it was; one that opens leaves every setting within its control's range and names
// fit to show, and, saved again, opens to the same session.
//
// Documents may name the files of fuzz::sessionFiles(), which the seeds (seedgen/session_fuzz.cpp,
// saved by the session itself) do.

#include <FuzzSupport.h>
#include <IRFileParser.h>
#include <TonmiraSession.h>
#include <ZELXmlGuard.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
using fuzz::check;

// Everything of a session that a document sets or that loading one may change.
struct Snapshot
{
    bool series = false;
    juce::StringArray texts;
    std::vector<double> numbers;
    std::vector<double> samples;

    bool operator==(const Snapshot& o) const
    {
        return series == o.series && texts == o.texts && numbers == o.numbers && samples == o.samples;
    }
};

void snapshot(TonmiraSession& session, Snapshot& s)
{
    s.series = session.isSerialMix();
    s.texts.clearQuick();
    s.numbers.clear();
    s.samples.clear();
    s.samples.reserve((size_t) TonmiraSession::kMaxSlots * 16384);
    for (int k = 0; k < TonmiraSession::kMaxSlots; ++k)
    {
        const SESSION_IR& slot = session.getSessionIrs()[k];
        s.texts.add(slot.path);
        s.texts.add(slot.name);
        for (double v : { slot.level, slot.delay, slot.lowCut, slot.highCut, slot.dephase })
            s.numbers.push_back(v);
        for (uint32_t v : { (uint32_t) slot.mute, (uint32_t) slot.solo, (uint32_t) slot.phaseInvert, slot.processingMode,
                            slot.channel, slot.sampleCount, (uint32_t) slot.highResolution, (uint32_t) slot.nameEditable,
                            (uint32_t) slot.rawDump, slot.index })
            s.numbers.push_back(v);
        s.samples.insert(s.samples.end(), slot.buffers[eIrBuffLoaded], slot.buffers[eIrBuffLoaded] + 16384);
    }
}

bool inRange(double v, double low, double high) { return v >= low && v <= high; }

void checkOpened(TonmiraSession& session)
{
    for (int k = 0; k < TonmiraSession::kMaxSlots; ++k)
    {
        const SESSION_IR& slot = session.getSessionIrs()[k];
        check(slot.index == (uint32_t) k);
        check(inRange(slot.level, -68.0, 12.0) && inRange(slot.delay, 0.0, 1.0) && inRange(slot.lowCut, 20.0, 200.0)
              && inRange(slot.highCut, 2000.0, 20000.0) && inRange(slot.dephase, 0.0, TonmiraSession::kMaxDephase));
        check(slot.processingMode >= eIrModeNone && slot.processingMode <= eIrModeAutoTrim);
        check(slot.channel >= 1 && slot.channel <= 3);
        for (auto c : slot.name)
            check(c >= 0x20 && (c < 0x7F || c > 0x9F));
        if (slot.path.isEmpty())
            check(slot.sampleCount == 0);
        for (int b = 0; b < 3; ++b)
            for (int i = 0; i < 16384; ++i)
                check(std::isfinite(slot.buffers[b][i]));
    }
}

// The open session before each input: two slots of the fixture's files and settings of its own.
void fillSession(TonmiraSession& session)
{
    static const auto& files = fuzz::sessionFiles();
    static const auto parser = [] {
        juce::StringArray paths;
        paths.add(files.stereoWav.getFullPathName());
        paths.add(files.dump.getFullPathName());
        auto p = std::make_unique<IRFileParser>(paths);
        p->parseFiles();
        return p;
    }();
    juce::Array<IR_DATA*> records;
    parser->getIrData(records);
    records[0]->channel = 2;
    session.newSession();
    session.loadIrs(records, 3);
    session.setLevel(3, -6.5);
    session.setDephase(4, 2.25);
    session.setMute(8, true);
    session.setSerialMix(true);
}

// The two sessions every input uses, made once: each input starts from a new session filled alike.
struct Sessions
{
    std::unique_ptr<TonmiraSession> open = std::make_unique<TonmiraSession>(nullptr);
    std::unique_ptr<TonmiraSession> again = std::make_unique<TonmiraSession>(nullptr);
};

Sessions& sessions()
{
    static Sessions s;
    return s;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // A document sends change messages.
    fuzz::useMessageThread();
    // The framework counts its XML elements from the first one made: made before the sessions,
    // the count outlives the documents they hold when the process ends.
    juce::XmlElement first("FIRST");
    sessions();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The gate alone, on the bytes as they are.
    ZEL_XML_CHECK_RESULT checked = eZELXmlOk;
    const auto parsed = ZELXml_Parse(data, size, (size_t) TonmiraSession::kMaxDocumentBytes, &checked);
    check((parsed != nullptr) == (checked == eZELXmlOk));

    const auto document = fuzz::scratchFolder().getChildFile("input.cls");
    check(ZELFile_ReplaceContents(document, data, size) == eZELFileWriteOk);

    auto& session = sessions().open;
    auto& again = sessions().again;
    static Snapshot before, opened, reopened;
    fillSession(*session);
    snapshot(*session, before);
    if (session->loadDocument(document).failed())
    {
        snapshot(*session, reopened);
        check(reopened == before);
        return 0;
    }
    checkOpened(*session);

    snapshot(*session, opened);
    const auto saved = fuzz::scratchFolder().getChildFile("saved.cls");
    check(session->saveDocument(saved).wasOk());
    again->newSession();
    check(again->loadDocument(saved).wasOk());
    snapshot(*again, reopened);
    check(reopened == opened);
    return 0;
}
