#pragma once

// The IR capture dialog in the whole application: the main window's heartbeat ticked by the
// test, the device emulator with a capture fixture behind the MIDI port seam, the manual clock,
// recorded alerts and scripted choosers. The dialog is shown as command 1014 shows it, and
// driven with real mouse and key events through its window.

#include "../DeviceLinkRig.h"
#include "GuiSnapshot.h"
#include "TestDevice.h"
#include "TonmiraPreferences.h"
#include "Tools/IRCaptureDialog.h"
#include "UI/ZELGraphComponent.h"
#include "UI/ZELOverlay.h"
#include "UI/ZELSpinControl.h"

#include <cmath>
#include <cstring>
#include <string>

class CaptureRig : public DeviceLinkRig
{
public:
    // A capture the device can make: a cab IR named `name` (format byte 0xA0, the name's bytes
    // packed little-endian into words 0 to 7) whose samples are words 8 to 2047 counting up from
    // 0x01000008, and a raw capture of 8192 float samples, a decaying 1 kHz sine at 48 kHz.
    static void captureFixture(const juce::String& name, std::vector<uint32_t>& cab, std::vector<uint32_t>& raw)
    {
        cab.assign(DeviceEmulator::kDumpWords, 0);
        for (int i = 0; i < 32; ++i)
        {
            const auto byte = i == 31 ? 0xA0u : i < name.length() ? (uint32_t) name[i] : (uint32_t) ' ';
            cab[(size_t) i / 4] |= byte << (8 * (i % 4));
        }
        for (size_t k = 8; k < cab.size(); ++k)
            cab[k] = 0x01000000u + (uint32_t) k;
        raw.assign(DeviceEmulator::kRawWords, 0);
        for (size_t k = 0; k < raw.size(); ++k)
        {
            const auto t = (double) k;
            const auto sample = (float) (0.9 * std::exp(-t / 400.0) * std::sin(2.0 * juce::MathConstants<double>::pi * t / 48.0));
            std::memcpy(&raw[k], &sample, sizeof sample);
        }
    }

    // The sixteen controls that the enable rules manage, in the order of states().
    static constexpr const char* kManaged[] = {
        "deviceSelectLabel", "deviceSelectQuestion", "IRCaptureModeLabel",     "IRCaptureModeQuestion",
        "IRCaptureMethodSelectLabel", "IRCaptureMethodQuestion", "capturedIRNameLabel", "capturedIRNameQuestion",
        "test",              "testQuestion",         "capture",                "captureQuestion",
        "sendToUserCab",     "sendToUserCabQuestion", "saveAsFile",            "saveAsFileQuestion",
    };

    explicit CaptureRig(uint32_t firmwareMajor = 20, int userCabs = 100, uint8_t model = 3)
        : DeviceLinkRig(model, firmwareMajor, userCabs)
    {
        captureFixture("Fixture Cab", cabWords, rawWords);
        device.setCaptureData(cabWords, rawWords);
        open();
    }

    ~CaptureRig() { mouse.reset(); }

    // Command 1014, as the menu and Ctrl+I run it.
    void open()
    {
        ASSERT_TRUE(central->getTonmiraCommandTarget()->ExecuteCommand(eCmdIrCapture));
        runPendingMessages();
        dialog = central->getIRCaptureDialog();
        ASSERT_NE(dialog, nullptr);
        ASSERT_NE(central->getToolWindow(), nullptr);
        mouse = std::make_unique<PeerDriver>(*dialog);
    }

    juce::Component& control(const char* name)
    {
        auto* c = dialog->getControl(name);
        EXPECT_NE(c, nullptr) << name;
        return c != nullptr ? *c : *dialog;
    }
    ZELLabelComponent& label(const char* name) { return dynamic_cast<ZELLabelComponent&>(control(name)); }
    bool enabled(const char* name) { return control(name).isEnabled(); }

    // '1' for each managed control that is enabled, '0' for the others.
    std::string states()
    {
        std::string s;
        for (const auto* name : kManaged)
            s += enabled(name) ? '1' : '0';
        return s;
    }

    void click(const char* name)
    {
        auto& c = control(name);
        mouse->click(dialog->getLocalArea(&c, c.getLocalBounds()).getCentre());
        runPendingMessages();
    }

    // Clicks the label of a drop-down and chooses the item at the position of its menu. Under
    // Xvfb, with no window manager, the framework's pop-up menu can close itself as it opens:
    // it takes the application for an inactive one while the focus events of the new menu
    // window are still on their way. The label is then clicked again, as a user would.
    void choose(const char* labelName, int position)
    {
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            click(labelName);
            if (chooseFromOpenMenu(position))
            {
                tick();
                return;
            }
        }
        FAIL() << labelName << ": no menu";
    }

    // Connects through the dialog's device label (Vantor, Corvane or Stellix by position).
    void connectFromDialog(int position = 0)
    {
        choose("deviceSelectLabel", position);
        ASSERT_TRUE(tickUntil([&] { return central->isDeviceVerified(); })) << "not connected";
        tickUntilQuiet();
        alerts().taken();
    }

    // Operations still running end, then one tick more.
    void finish()
    {
        ASSERT_TRUE(tickUntil([&] { return !comm->isStateMachineExecuting(); }, 20000));
        tick();
    }

    // A click into the name, the text typed key by key, and Return.
    void typeName(const juce::String& text)
    {
        click("capturedIRNameLabel");
        auto& l = label("capturedIRNameLabel");
        ASSERT_NE(l.getCurrentTextEditor(), nullptr) << "the name does not edit";
        l.getCurrentTextEditor()->selectAll();
        mouse->key(juce::KeyPress(juce::KeyPress::backspaceKey));
        for (auto c : text)
            mouse->key(juce::KeyPress((int) c, {}, c));
        mouse->key(juce::KeyPress(juce::KeyPress::returnKey));
        runPendingMessages();
        tick();
    }

    // Connected, Quelvar or Standard, Mic Only or Mic + DI, named.
    void prepare(bool quelvar, bool micDI, const juce::String& name)
    {
        connectFromDialog();
        choose("IRCaptureModeLabel", quelvar ? 0 : 1);
        finish();
        choose("IRCaptureMethodSelectLabel", micDI ? 1 : 0);
        finish();
        typeName(name);
    }

    // CAPTURE, and the capture to its end.
    void captureNow()
    {
        click("capture");
        finish();
        runPendingMessages();
    }

    // SAVE AS FILE with the chooser answering the file, to the end of the writing.
    void saveAs(const juce::File& file)
    {
        shell.choosers.addAnswer(file);
        click("saveAsFile");
        finish();
        runPendingMessages();
    }

    // The operations of the capture control messages the device received, with their argument.
    std::vector<std::pair<int, int>> controlMessages() const
    {
        std::vector<std::pair<int, int>> out;
        for (const auto& m : device.received())
            if (m.getRawDataSize() > 8 && m.getRawData()[5] == 0x40)
                out.emplace_back(m.getRawData()[6], m.getRawData()[7]);
        return out;
    }

    // The fixture's raw capture as samples.
    std::vector<double> rawSamples() const
    {
        std::vector<double> out;
        for (auto w : rawWords)
        {
            float f;
            std::memcpy(&f, &w, sizeof f);
            out.push_back(f);
        }
        return out;
    }

    bool notSavedShown() { return control("unsavedIRLabel").isVisible(); }

    std::vector<uint32_t> cabWords, rawWords;
    IRCaptureDialog* dialog = nullptr;
    std::unique_ptr<PeerDriver> mouse;
};
