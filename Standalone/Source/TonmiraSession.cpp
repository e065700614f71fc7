/*
 * Holds the session's slots (each slot's IR buffers and mixer-strip settings) and its series-mix
 * flag, all behind one lock, and saves and opens them as XML documents through
 * juce::FileBasedDocument. Opening a document goes readDocument (parse, then check), then one
 * batch import of every referenced file through IRFileParser, then applyDocument, which fills the
 * slots through loadIrs and applySlotSettings. Setters change a slot under the lock and then, with
 * the lock released, call handleSessionModification, which sets the modified flags and sends
 * commands to the command target. When the reference slot is loaded, loadIrs passes a copy of its
 * prepared buffer to the engine's refIrFFT after the session lock is released.
 */
#include "TonmiraSession.h"

#include "TonmiraPreferences.h"
#include "TonmiraProcessing.h"

#include <IRUtilities.h>
#include <ZELFileUtilities.h>
#include <ZELNameUtilities.h>
#include <ZELUtilities.h>
#include <ZELXmlGuard.h>

#include <cmath>
#include <cstring>
#include <iomanip>
#include <locale>
#include <sstream>

namespace
{
const char* const kDocumentTag = "TONMIRA_SESSION";
const char* const kSlotTag = "SLOT";
// Used both as the file name of an unsaved session and as its title and session name.
const char* const kNewSessionName = "New Session";

// Doubles are written with 17 significant digits in the classic locale, so that every
// value reads back exactly on any machine.
juce::String doubleToText(double value)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << std::setprecision(17) << value;
    return out.str();
}

// Every malformed document, whatever the cause, gets this one message.
juce::String notASessionText(const juce::File& file)
{
    return "The file " + file.getFileName() + " is not a Tonmira session.";
}

// Reads an attribute as a double in the classic locale and returns the fallback unless the whole
// trimmed text is one finite number: "1.5" gives 1.5, while "1.5x" leaves text unread (eof not
// reached), and a missing attribute fails the read, so both give the fallback.
double readDouble(const juce::XmlElement& e, const char* name, double fallback)
{
    std::istringstream in(e.getStringAttribute(name).trim().toStdString());
    in.imbue(std::locale::classic());
    double value = 0.0;
    in >> value;
    if (in.fail() || !in.eof() || !std::isfinite(value))
        return fallback;
    return value;
}
} // namespace

// With null services, neither the preferences nor the command target is read, and every later use
// of them is skipped.
TonmiraSession::TonmiraSession(TonmiraServices* servicesIn)
    : juce::FileBasedDocument(".cls", "*.cls", "Load Session", "Save Session"), services(servicesIn)
{
    if (services != nullptr)
    {
        preferences = services->getPreferencesFile();
        commandTarget = services->getTonmiraCommandTarget();
    }

    if (preferences != nullptr)
    {
        const juce::String folder = preferences->lastSessionFolder;
        // Only an absolute folder is used; with a relative or empty one, defaultDocumentFile is
        // left as it is.
        if (juce::File::isAbsolutePath(folder))
            defaultDocumentFile = juce::File(folder).getChildFile(kNewSessionName);
    }

    // Runs after preferences is set, because resetting the slots reads the default processing mode
    // from the preferences.
    newSession();
}

TonmiraSession::~TonmiraSession() = default;

void TonmiraSession::newSession()
{
    setFile(defaultDocumentFile);
    {
        const juce::ScopedLock sl(lock);
        // initSessionIrs takes the lock again; juce::ScopedLock locks a juce::CriticalSection,
        // which is re-entrant on the same thread.
        initSessionIrs();
        seriesMix = false;
        sessionName = kNewSessionName;
    }
    // A new session is not reported through handleSessionModification, so it starts with both
    // flags clear and the edit LED off.
    clearSessionModifiedFlag();
    clearIRMixModifiedFlag();
}

void TonmiraSession::initSessionIrs()
{
    const juce::ScopedLock sl(lock);
    for (int k = 0; k < kMaxSlots; ++k)
        resetSlot(k);
}

// A stored preference outside eIrModeNone to eIrModeAutoTrim, like a missing preferences object,
// gives eIrModeNone.
uint32_t TonmiraSession::defaultProcessingMode() const
{
    if (preferences == nullptr)
        return eIrModeNone;
    const int mode = preferences->defaultProcessingMode;
    return (mode >= (int) eIrModeNone && mode <= (int) eIrModeAutoTrim) ? (uint32_t) mode : (uint32_t) eIrModeNone;
}

// Callers hold the lock. The slot keeps its own index and goes back to mono channel 1, no file,
// zero samples and all-zero buffers.
void TonmiraSession::resetSlot(int index)
{
    SESSION_IR& s = slots[index];
    s.index = (uint32_t) index;
    s.path = {};
    s.name = {};
    s.highResolution = false;
    s.nameEditable = false;
    resetMixerSettings(s);
    s.channel = 1;
    s.rawDump = false;
    s.sampleCount = 0;
    std::memset(s.buffers, 0, sizeof(s.buffers));
}

// Without a command target, commands are dropped.
void TonmiraSession::runCommand(int commandId)
{
    if (commandTarget != nullptr)
        commandTarget->ExecuteCommand(commandId);
}

//==============================================================================
juce::String TonmiraSession::getDocumentTitle()
{
    // The name of a file that does not exist yet, such as the default "New Session" file, is not
    // shown; the title falls back to kNewSessionName.
    const juce::File f = getFile();
    if (f.existsAsFile())
        return f.getFileName();
    return kNewSessionName;
}

// No recent-document record is kept: these return an empty file and ignore the given one.
juce::File TonmiraSession::getLastDocumentOpened() { return {}; }

void TonmiraSession::setLastDocumentOpened(const juce::File&) {}

juce::StringArray TonmiraSession::getLastLoadFailures() const { return lastLoadFailures; }

// The XML is built under the lock, the file is written with it released, and only a successful
// write replaces the kept XML and the session name and clears the modified flag; a failed save
// leaves all three as they were.
juce::Result TonmiraSession::saveDocument(const juce::File& file)
{
    auto root = std::make_unique<juce::XmlElement>(kDocumentTag);
    {
        const juce::ScopedLock sl(lock);
        root->setAttribute("version", kDocumentFormatVersion);
        root->setAttribute("seriesMix", seriesMix ? 1 : 0);

        for (int k = 0; k < kMaxSlots; ++k)
        {
            const SESSION_IR& s = slots[k];
            auto* e = root->createNewChildElement(kSlotTag);
            e->setAttribute("index", k);
            e->setAttribute("path", s.path);
            e->setAttribute("name", s.name);
            e->setAttribute("highResolution", s.highResolution ? 1 : 0);
            e->setAttribute("nameEditable", s.nameEditable ? 1 : 0);
            e->setAttribute("level", doubleToText(s.level));
            e->setAttribute("delay", doubleToText(s.delay));
            e->setAttribute("lowCut", doubleToText(s.lowCut));
            e->setAttribute("highCut", doubleToText(s.highCut));
            e->setAttribute("dephase", doubleToText(s.dephase));
            e->setAttribute("mute", s.mute ? 1 : 0);
            e->setAttribute("solo", s.solo ? 1 : 0);
            e->setAttribute("phaseInvert", s.phaseInvert ? 1 : 0);
            e->setAttribute("processingMode", (int) s.processingMode);
            e->setAttribute("channel", (int) s.channel);
            e->setAttribute("rawDump", s.rawDump ? 1 : 0);
            e->setAttribute("sampleCount", (int) s.sampleCount);
        }
    }

    const juce::String text = root->toString();
    // The UTF-8 bytes of the text, without a terminating null.
    const juce::MemoryBlock bytes(text.toRawUTF8(), text.getNumBytesAsUTF8());
    const auto written = ZELFile_ReplaceContents(file, bytes);
    // Any result other than eZELFileWriteOk is returned as a failure with that result's text
    // appended.
    if (written != eZELFileWriteOk)
        return juce::Result::fail("The session could not be saved to " + file.getFullPathName() + ". "
                                  + ZELFile_WriteResultText(written));

    {
        const juce::ScopedLock sl(lock);
        sessionXml = std::move(root);
        sessionName = file.getFileNameWithoutExtension();
    }
    clearSessionModifiedFlag();
    runCommand(eCmdUpdateSessionNameState);
    return juce::Result::ok();
}

// Opening a document runs in three steps, and the open session changes only in the last:
// parse (the file is read and parsed through the XML gate), check (the format version and the
// slot elements), apply (every file is re-imported and the slots take the document's values).
juce::Result TonmiraSession::loadDocument(const juce::File& file)
{
    // A file that fails parsing or checking returns here, before any slot is touched.
    SESSION_DOCUMENT document;
    auto result = readDocument(file, document);
    if (result.failed())
        return result;

    // Every file of the document, re-imported in one batch from where the document says.
    const auto paths = getDocumentPaths(document);
    // Only non-empty paths go to the parser. The mapping below relies on getIrData returning one
    // record per given path, in order: paths "a", "", "b" give present "a", "b" and bySlot
    // parsed[0], null, parsed[1]. A missing record reads as null, since juce::Array::operator[]
    // returns a default element out of range, and that slot is then listed as a failure.
    juce::StringArray present;
    for (const auto& path : paths)
        if (path.isNotEmpty())
            present.add(path);
    IRFileParser parser(present);
    parser.parseFiles();
    juce::Array<IR_DATA*> parsed, bySlot;
    parser.getIrData(parsed);
    int next = 0;
    for (const auto& path : paths)
        bySlot.add(path.isNotEmpty() ? parsed[next++] : nullptr);
    applyDocument(file, document, paths, bySlot);
    // Still the successful result: files that could not be imported do not fail the open; they are
    // reported through getLastLoadFailures.
    return result;
}

// The check runs only after a successful parse, because it reads document.root.
juce::Result TonmiraSession::readDocument(const juce::File& file, SESSION_DOCUMENT& document)
{
    auto result = parseDocument(file, document);
    if (result.wasOk())
        result = checkDocument(file, document);
    return result;
}

// One entry per slot, in slot order; empty for a slot with no element or an element with an empty
// path.
juce::StringArray TonmiraSession::getDocumentPaths(const SESSION_DOCUMENT& document)
{
    juce::StringArray paths;
    for (int k = 0; k < kMaxSlots; ++k)
        paths.add(document.slots[k] != nullptr ? document.slots[k]->getStringAttribute("path") : juce::String());
    return paths;
}

juce::Result TonmiraSession::parseDocument(const juce::File& file, SESSION_DOCUMENT& document)
{
    if (!file.existsAsFile())
        return juce::Result::fail("The session file " + file.getFullPathName() + " could not be found.");
    // The read is bounded by kMaxDocumentBytes; a null root, like a root with another tag, is
    // reported as not a session.
    document.root = ZELXml_ParseFile(file, (size_t) kMaxDocumentBytes);
    if (document.root == nullptr || !document.root->hasTagName(kDocumentTag))
        return juce::Result::fail(notASessionText(file));
    return juce::Result::ok();
}

juce::Result TonmiraSession::checkDocument(const juce::File& file, SESSION_DOCUMENT& document)
{
    // The format version is a number: 1, or a later one (also written with a fraction, or too
    // large for an integer) from a newer Tonmira; anything else is no session of any version.
    const auto versionText = document.root->getStringAttribute("version").trim();
    // The second test refuses text with no digit at all, such as ".".
    if (!stringOnlyContainsNumeric(versionText, false, true) || !versionText.containsAnyOf("0123456789"))
        return juce::Result::fail(notASessionText(file));
    const double version = versionText.getDoubleValue();
    // For example "0.5" is refused as not a session, while "1.5" with a format version of 1 is
    // refused as written by a newer version.
    if (version < 1.0)
        return juce::Result::fail(notASessionText(file));
    if (version > (double) kDocumentFormatVersion)
        return juce::Result::fail("The session " + file.getFileName()
                                  + " was saved by a newer version of Tonmira and cannot be opened.");

    // One element at most for each slot, and none for a slot that does not exist.
    for (auto* e : document.root->getChildWithTagNameIterator(kSlotTag))
    {
        // A missing index reads as -1 and fails isValidIndex; a second element for the same slot
        // fails the whole document.
        const int index = e->getIntAttribute("index", -1);
        if (!isValidIndex(index) || document.slots[index] != nullptr)
            return juce::Result::fail(notASessionText(file));
        // A pointer into the tree that document.root owns; applyDocument moves the root into
        // sessionXml only after its last use of these pointers.
        document.slots[index] = e;
    }
    return juce::Result::ok();
}

void TonmiraSession::applyDocument(const juce::File& file, SESSION_DOCUMENT& document,
                                   const juce::StringArray& slotPaths, const juce::Array<IR_DATA*>& recordsBySlot)
{
    {
        const juce::ScopedLock sl(lock);
        // Every slot is reset first, so a slot with no element in the document ends empty at its
        // defaults.
        initSessionIrs();
        seriesMix = document.root->getIntAttribute("seriesMix", 0) != 0;
    }
    // Replaced on each open, so only the latest document's failures are reported.
    lastLoadFailures.clear();

    for (int k = 0; k < kMaxSlots; ++k)
    {
        const juce::XmlElement* e = document.slots[k];
        if (e == nullptr)
            continue;

        const bool holdsFile = e->getStringAttribute("path").isNotEmpty();
        if (holdsFile)
        {
            IR_DATA* record = recordsBySlot[k];
            if (record == nullptr || !record->valid)
            {
                // The path is recorded and the slot is skipped without applySlotSettings, so it
                // stays empty at its defaults.
                lastLoadFailures.add(slotPaths[k].isNotEmpty() ? slotPaths[k] : e->getStringAttribute("path"));
                continue;
            }
            const int channel = e->getIntAttribute("channel", 1);
            // The document's channel choice applies only to stereo records and only for 1, 2 or 3;
            // otherwise the record keeps the channel the parser gave it. The parser's record
            // itself is changed.
            if (record->stereo && (channel == 1 || channel == 2 || channel == 3))
                record->channel = (uint32_t) channel;
            // loadIrs marks the session modified and may send the reference to the engine; the
            // modified flag is cleared again after the loop.
            loadIrs({ record }, k);
        }
        // Runs after loadIrs because fillSlot sets the name and, for an empty slot, resets the
        // strip; the document's values then replace them. An element with an empty path still sets
        // the strip of its empty slot.
        applySlotSettings(k, *e, holdsFile);
    }

    {
        const juce::ScopedLock sl(lock);
        sessionXml = std::move(document.root);
        sessionName = file.getFileNameWithoutExtension();
    }

    // The mix differs from whatever the device holds; the document itself is unchanged.
    setIRMixModifiedFlag(true);
    clearSessionModifiedFlag();
    runCommand(eCmdUpdateSessionNameState);
}

// A slot's mixer settings from its element, each held within the range its control offers,
// whatever an edited document holds.
void TonmiraSession::applySlotSettings(int index, const juce::XmlElement& e, bool holdsFile)
{
    const juce::ScopedLock sl(lock);
    SESSION_IR& s = slots[index];
    if (holdsFile)
        s.name = ZELName_ForDisplay(e.getStringAttribute("name", s.name));
    s.level = juce::jlimit(-68.0, 12.0, readDouble(e, "level", 0.0));
    s.delay = juce::jlimit(0.0, 1.0, readDouble(e, "delay", 0.0));
    s.lowCut = juce::jlimit(20.0, 200.0, readDouble(e, "lowCut", 20.0));
    s.highCut = juce::jlimit(2000.0, 20000.0, readDouble(e, "highCut", 20000.0));
    s.dephase = juce::jlimit(0.0, kMaxDephase, readDouble(e, "dephase", 0.0));
    s.mute = e.getIntAttribute("mute", 0) != 0;
    s.solo = e.getIntAttribute("solo", 0) != 0;
    s.phaseInvert = e.getIntAttribute("phaseInvert", 0) != 0;
    // A missing or out-of-range mode keeps the slot's current one, which after the reset is the
    // preferences' default.
    const int mode = e.getIntAttribute("processingMode", (int) s.processingMode);
    if (mode >= (int) eIrModeNone && mode <= (int) eIrModeAutoTrim)
        s.processingMode = (uint32_t) mode;
}

//==============================================================================
void TonmiraSession::getPath(int index, juce::String& out)
{
    // For an invalid index out is left unchanged; getName behaves the same way.
    const juce::ScopedLock sl(lock);
    if (isValidIndex(index))
        out = slots[index].path;
}

void TonmiraSession::setName(int index, const juce::String& name)
{
    {
        const juce::ScopedLock sl(lock);
        if (isValidIndex(index))
            slots[index].name = ZELName_ForDisplay(name);
    }
    handleSessionModification();
}

void TonmiraSession::getName(int index, juce::String& out)
{
    const juce::ScopedLock sl(lock);
    if (isValidIndex(index))
        out = slots[index].name;
}

// Generates a setter and getter for one slot field. The setter stores the value as given, with no
// clamping, and reports the change once the lock is released; the getter returns outside for an
// invalid index.
#define TONMIRA_SESSION_FIELD(Setter, Getter, Type, field, outside)                                                   \
    void TonmiraSession::Setter(int index, Type value)                                                                 \
    {                                                                                                                  \
        {                                                                                                              \
            const juce::ScopedLock sl(lock);                                                                           \
            if (isValidIndex(index))                                                                                   \
                slots[index].field = value;                                                                            \
        }                                                                                                              \
        handleSessionModification();                                                                                   \
    }                                                                                                                  \
    Type TonmiraSession::Getter(int index)                                                                             \
    {                                                                                                                  \
        const juce::ScopedLock sl(lock);                                                                               \
        return isValidIndex(index) ? slots[index].field : (outside);                                                   \
    }

// Each outside value equals the default that resetMixerSettings gives that field.
TONMIRA_SESSION_FIELD(setLevel, getLevel, double, level, 0.0)
TONMIRA_SESSION_FIELD(setLowCut, getLowCut, double, lowCut, 20.0)
TONMIRA_SESSION_FIELD(setHighCut, getHighCut, double, highCut, 20000.0)
TONMIRA_SESSION_FIELD(setMute, getMute, bool, mute, false)
TONMIRA_SESSION_FIELD(setSolo, getSolo, bool, solo, false)
TONMIRA_SESSION_FIELD(setPhase, getPhase, bool, phaseInvert, false)
TONMIRA_SESSION_FIELD(setDelay, getDelay, double, delay, 0.0)
TONMIRA_SESSION_FIELD(setDephase, getDephase, double, dephase, 0.0)

#undef TONMIRA_SESSION_FIELD

void TonmiraSession::setIrProcessingMode(int index, IR_PROCESSING_MODE mode)
{
    {
        const juce::ScopedLock sl(lock);
        if (isValidIndex(index))
            slots[index].processingMode = mode;
    }
    handleSessionModification();
}

IR_PROCESSING_MODE TonmiraSession::getIrProcessingMode(int index)
{
    const juce::ScopedLock sl(lock);
    // An invalid index reads as eIrModeNone, and getChannel gives channel 1.
    return isValidIndex(index) ? (IR_PROCESSING_MODE) slots[index].processingMode : eIrModeNone;
}

uint32_t TonmiraSession::getChannel(int index)
{
    const juce::ScopedLock sl(lock);
    return isValidIndex(index) ? slots[index].channel : 1u;
}

double* TonmiraSession::getIrBuff(int index, IR_BUFF_INDEX buffer)
{
    const juce::ScopedLock sl(lock);
    // Null for an invalid slot index or buffer index.
    if (!isValidIndex(index) || buffer >= eIrBuffCount)
        return nullptr;
    return slots[index].buffers[buffer];
}

// Copies min(n, SESSION_IR::kBufferSize) doubles under the lock; n = 0 copies nothing and still
// returns true, while a negative n or null destination returns false. writeIrBuff copies the same
// amount the other way.
bool TonmiraSession::copyIrBuff(int index, IR_BUFF_INDEX buffer, double* dst, int n)
{
    const juce::ScopedLock sl(lock);
    if (!isValidIndex(index) || buffer >= eIrBuffCount || dst == nullptr || n < 0)
        return false;
    std::memcpy(dst, slots[index].buffers[buffer], sizeof(double) * (size_t) juce::jmin(n, SESSION_IR::kBufferSize));
    return true;
}

bool TonmiraSession::writeIrBuff(int index, IR_BUFF_INDEX buffer, const double* src, int n)
{
    const juce::ScopedLock sl(lock);
    if (!isValidIndex(index) || buffer >= eIrBuffCount || src == nullptr || n < 0)
        return false;
    std::memcpy(slots[index].buffers[buffer], src, sizeof(double) * (size_t) juce::jmin(n, SESSION_IR::kBufferSize));
    return true;
}

bool TonmiraSession::isQuelvar(int index)
{
    const juce::ScopedLock sl(lock);
    return isValidIndex(index) && slots[index].highResolution;
}

bool TonmiraSession::isNameEditable(int index)
{
    const juce::ScopedLock sl(lock);
    return isValidIndex(index) && slots[index].nameEditable;
}

bool TonmiraSession::isRawSyx(int index)
{
    const juce::ScopedLock sl(lock);
    return isValidIndex(index) && slots[index].rawDump;
}

uint32_t TonmiraSession::getNumSamples(int index)
{
    const juce::ScopedLock sl(lock);
    return isValidIndex(index) ? slots[index].sampleCount : 0u;
}

// Only the slots below the reference are checked; the reference's solo flag is never counted.
bool TonmiraSession::isSliderSoloed()
{
    const juce::ScopedLock sl(lock);
    for (int k = 0; k < (int) eIrIndexReference; ++k)
        if (slots[k].solo)
            return true;
    return false;
}

// A slot counts as loaded when it holds a path, over the slots below the reference.
uint32_t TonmiraSession::getNumLoadedIrs()
{
    const juce::ScopedLock sl(lock);
    uint32_t n = 0;
    for (int k = 0; k < (int) eIrIndexReference; ++k)
        n += slots[k].path.isNotEmpty() ? 1u : 0u;
    return n;
}

// Tests the stored index, which resetSlot and fillSlot set to the slot's own position, so every
// slot but the reference counts here.
bool TonmiraSession::hasMixerIrs()
{
    const juce::ScopedLock sl(lock);
    for (int k = 0; k < kMaxSlots; ++k)
        if (slots[k].index != eIrIndexReference && slots[k].path.isNotEmpty())
            return true;
    return false;
}

// The reference takes part when it holds a file and is not muted.
bool TonmiraSession::isRefIrEnabled()
{
    const juce::ScopedLock sl(lock);
    const SESSION_IR& ref = slots[eIrIndexReference];
    return ref.path.isNotEmpty() && !ref.mute;
}

bool TonmiraSession::isSerialMix()
{
    const juce::ScopedLock sl(lock);
    return seriesMix;
}

void TonmiraSession::setSerialMix(bool series)
{
    {
        const juce::ScopedLock sl(lock);
        seriesMix = series;
    }
    handleSessionModification();
}

// Decibels to linear gain: 0 dB gives 1, -6 dB about 0.501, 12 dB about 3.98; at or below the -68
// dB floor of the level range the gain is exactly 0.
double TonmiraSession::convertDecimalValueToPercent(double dB)
{
    return dB > -68.0 ? std::pow(10.0, dB / 20.0) : 0.0;
}

// -1 means the slot takes no part: an invalid index, no file, muted, not soloed when soloCheck is
// set, or a level at the floor.
double TonmiraSession::getSliderValueDecimal(int slot, bool soloCheck)
{
    const juce::ScopedLock sl(lock);
    if (!isValidIndex(slot))
        return -1.0;
    const SESSION_IR& s = slots[slot];
    if (s.path.isEmpty() || s.mute)
        return -1.0;
    if (soloCheck && !s.solo)
        return -1.0;
    const double gain = convertDecimalValueToPercent(s.level);
    return gain == 0.0 ? -1.0 : gain;
}

// Only empty slots below the reference take the preferred mode; loaded slots keep theirs.
void TonmiraSession::setDefaultIrProcessingMode()
{
    const juce::ScopedLock sl(lock);
    const uint32_t mode = defaultProcessingMode();
    for (int k = 0; k < (int) eIrIndexReference; ++k)
        if (slots[k].path.isEmpty())
            slots[k].processingMode = mode;
}

void TonmiraSession::getSessionName(juce::String& out)
{
    const juce::ScopedLock sl(lock);
    out = sessionName;
}

bool TonmiraSession::hasSessionBeenModified()
{
    const juce::ScopedLock sl(lock);
    return modified;
}

bool TonmiraSession::hasIRMixBeenModified()
{
    const juce::ScopedLock sl(lock);
    return irMixModified;
}

// A slot's strip at its defaults: the level and settings an empty slot starts from.
void TonmiraSession::resetMixerSettings(SESSION_IR& s) const
{
    s.level = 0.0;
    s.delay = 0.0;
    s.lowCut = 20.0;
    s.highCut = 20000.0;
    s.dephase = 0.0;
    s.mute = false;
    s.solo = false;
    s.phaseInvert = false;
    s.processingMode = defaultProcessingMode();
}

//==============================================================================
void TonmiraSession::fillSlot(int index, const IR_DATA& record)
{
    SESSION_IR& s = slots[index];
    if (s.path.isEmpty())
        resetMixerSettings(s);

    s.index = (uint32_t) index;
    s.path = record.path;
    const juce::String name = ZELName_ForDisplay(record.name);
    // A stereo file loaded as channel 1 or 2 is named with an "L-" or "R-" prefix to show which
    // side the slot holds.
    if (record.stereo && record.channel == 1)
        s.name = "L-" + name;
    else if (record.stereo && record.channel == 2)
        s.name = "R-" + name;
    else
        s.name = name;

    s.highResolution = record.highResolution;
    s.nameEditable = record.nameEditable;
    s.channel = record.channel;
    s.rawDump = record.rawDump;
    s.sampleCount = record.sampleCount;

    std::memset(s.buffers, 0, sizeof(s.buffers));
    // Channel 1 takes the left data and channel 2 the right; any other channel finds no source and
    // leaves every buffer zero. Each buffer receives a whole buffer's worth of the source.
    const double* source = record.channel == 1 ? record.left : (record.channel == 2 ? record.right : nullptr);
    if (source != nullptr)
        for (auto& buffer : s.buffers)
            std::memcpy(buffer, source, sizeof(buffer));

    // Only the normalised buffer is prepared; the other buffers keep the imported samples.
    if (index == (int) eIrIndexReference)
        prepareReferenceInput(s.buffers[eIrBuffNormalised], s.sampleCount);
    else
        prepareChainInput(s.buffers[eIrBuffNormalised], s.sampleCount);
}

void TonmiraSession::prepareChainInput(double* x, uint32_t sampleCount)
{
    // Faded at the IR's end and normalised to unit energy.
    const int n = (int) juce::jmin(sampleCount, (uint32_t) IRFileParser::kImportSamples);
    // The length is clipped to IRFileParser::kImportSamples; an IR shorter than IR_FADE_LENGTH is
    // neither faded nor normalised.
    if (x != nullptr && n >= IR_FADE_LENGTH)
    {
        windowIrData(x, n);
        ir_normalize(x, n);
    }
}

void TonmiraSession::prepareReferenceInput(double* x, uint32_t sampleCount)
{
    prepareChainInput(x, sampleCount);
    // The reference spectrum fades the reference at its sample count before the transform.
    const int n = (int) sampleCount;
    // A second fade at the reference's own sample count, done only when that count is below the
    // buffer size; a reference that fills the buffer gets only the first.
    if (x != nullptr && n >= IR_FADE_LENGTH && n < SESSION_IR::kBufferSize)
        windowIrData(x, n);
}

// Records go to consecutive slots from firstSlot, stopping at the last slot; a null or invalid
// record is skipped and leaves its slot as it was. The session is marked modified whenever any
// record was given, even if every one was skipped.
void TonmiraSession::loadIrs(juce::Array<IR_DATA*> irs, int firstSlot)
{
    for (int i = 0; i < irs.size(); ++i)
    {
        const int slot = firstSlot + i;
        if (slot >= kMaxSlots)
            break;
        const IR_DATA* record = irs[i];
        if (!isValidIndex(slot) || record == nullptr || !record->valid)
            continue;

        // Filled under the session lock, used after it is released.
        std::vector<double> reference;
        {
            const juce::ScopedLock sl(lock);
            fillSlot(slot, *record);

            if (slot == (int) eIrIndexReference)
            {
                // fillSlot has faded the reference for its spectrum (prepareReferenceInput);
                // the engine gets a copy that needs no further fade, so that the engine's lock
                // is never taken while the session's is held.
                const SESSION_IR& ref = slots[slot];
                reference.assign(ref.buffers[eIrBuffNormalised], ref.buffers[eIrBuffNormalised] + SESSION_IR::kBufferSize);
            }
        }

        // Sent to the engine only for the reference slot, and only when services exist.
        if (!reference.empty() && services != nullptr)
            if (auto* processing = services->getTonmiraProcessing())
                processing->refIrFFT(reference.data(), SESSION_IR::kBufferSize);
    }

    if (irs.size() > 0)
        handleSessionModification();
}

void TonmiraSession::clearSessionIr(int index)
{
    {
        // An invalid index changes nothing, but the session is still marked modified.
        const juce::ScopedLock sl(lock);
        if (isValidIndex(index))
            resetSlot(index);
    }
    handleSessionModification();
}

//==============================================================================
void TonmiraSession::handleSessionModification()
{
    setSessionModifiedFlag(true);
    setIRMixModifiedFlag(true);
    runCommand(eCmdUpdateSessionNameState);
}

void TonmiraSession::setSessionModifiedFlag(bool isModified)
{
    const juce::ScopedLock sl(lock);
    modified = isModified;
}

void TonmiraSession::clearSessionModifiedFlag() { setSessionModifiedFlag(false); }

// Also turns the edit LED on or off to match the flag.
void TonmiraSession::setIRMixModifiedFlag(bool isModified)
{
    const juce::ScopedLock sl(lock);
    irMixModified = isModified;
    runCommand(isModified ? eCmdUpdateEditLedOn : eCmdUpdateEditLedOff);
}

// The same as setIRMixModifiedFlag(false).
void TonmiraSession::clearIRMixModifiedFlag()
{
    const juce::ScopedLock sl(lock);
    irMixModified = false;
    runCommand(eCmdUpdateEditLedOff);
}
