/*
 * Exercises the XML gate: ZELXml_Check classifies a byte range under a size limit into a result
 * code. ZELXml_Parse returns the tree, or null with the reason written through its last argument,
 * and ZELXml_ParseFile does the same for a file on disk. The case table covers documents the
 * parser accepts, broken UTF-8, processing instructions after the declaration, and nesting at and
 * past kZELXmlMaxNestingDepth. It also covers start tags and entities that the parser would read
 * differently from the gate.
 */
#include "ZELXmlGuard.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// 1 MiB is 1,048,576 bytes, far above every case text here, so a too-large result only comes from
// the explicit small limits.
constexpr size_t kLimit = 1 << 20;

// Passes the string's bytes and length as they are, so a leading byte-order mark or a cut
// character reaches the check unchanged.
ZEL_XML_CHECK_RESULT check(const std::string& text, size_t limit = kLimit)
{
    return ZELXml_Check(text.data(), text.size(), limit);
}

// Builds depth nested elements at 7 bytes per level: nested(2) is "<a><a></a></a>", and
// nested(50000) is 350,000 bytes, still under kLimit.
std::string nested(int depth)
{
    std::string s;
    for (int k = 0; k < depth; ++k)
        s += "<a>";
    for (int k = 0; k < depth; ++k)
        s += "</a>";
    return s;
}

struct Case
{
    const char* what;
    std::string text;
    ZEL_XML_CHECK_RESULT expected;
};

TEST(ZELXmlGuardTest, RefusesWhatTheParserCannotTakeAndPassesOrdinaryDocuments)
{
    // Some texts are built at run time. The last one puts 2000 self-closing elements after 5000
    // blanks to show they add no depth.
    const Case cases[] = {
        {"plain document", "<R a=\"1\"><S/></R>", eZELXmlOk},
        {"declaration and byte-order mark", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<R/>", eZELXmlOk},
        {"comment, CDATA and doctype", "<?xml version=\"1.0\"?><!DOCTYPE R [<!ENTITY x \"y\">]><!-- <? --><R><![CDATA[<?<a>]]></R>", eZELXmlOk},
        {"markup characters inside attribute values", "<R a=\"<?x?>\" b='<c>'/>", eZELXmlOk},
        {"Latin-1 letters in UTF-8", "<R n=\"Caf\xC3\xA9\"/>", eZELXmlOk},
        {"empty", "", eZELXmlEmpty},
        {"processing instruction in the body", "<TONMIRA_SESSION version=\"1\"><?x?>?</TONMIRA_SESSION>", eZELXmlProcessingInstruction},
        {"second declaration", "<?xml version=\"1.0\"?><R/><?xml version=\"1.0\"?>", eZELXmlProcessingInstruction},
        {"cut inside a two-byte character", "<R n=\"Caf\xC3", eZELXmlBadUtf8},
        {"overlong encoding of '/'", "<R n=\"\xC0\xAF\"/>", eZELXmlBadUtf8},
        {"encoded surrogate", "<R n=\"\xED\xA0\x80\"/>", eZELXmlBadUtf8},
        {"past U+10FFFF", "<R n=\"\xF4\x90\x80\x80\"/>", eZELXmlBadUtf8},
        {"lone continuation byte", "<R n=\"\x80\"/>", eZELXmlBadUtf8},
        // Found by the skin's fuzz target: the parser looped for ever past the stray comma.
        {"stray character in a tag, markup after it", "<R><V,<?" "?>3</R>", eZELXmlNotWellFormed},
        {"nesting at the cap", nested(kZELXmlMaxNestingDepth), eZELXmlOk},
        {"nesting past the cap", nested(kZELXmlMaxNestingDepth + 1), eZELXmlTooDeep},
        // The parser reads a start tag that is not name="value" pairs differently from the
        // gate; what follows would then escape the checks above.
        {"a processing instruction after an attribute without a value",
         "<R version=\"1\">\r\n  <S in.0\" encoding=\"UTF-8\"?>\r\n!\n<T a=\"\" b=\"0\"\r\n c<?xml version=\"1.0\"?>\r\n!\n<T a=\"\" d</R>",
         eZELXmlNotWellFormed},
        {"deep markup the parser reads after an attribute without a value",
         "<R><S b c=\"" + nested(50000) + "\"></S></R>", eZELXmlNotWellFormed},
        {"an unquoted value", "<R a=1/>", eZELXmlNotWellFormed},
        {"a tag without a name", "<R>< S/></R>", eZELXmlNotWellFormed},
        {"names that start with a digit", "<R><9a/><b 1c=\"x\"/></R>", eZELXmlNotWellFormed},
        {"markup inside a start tag", "<R a=\"1\" <!-- c -->/>", eZELXmlNotWellFormed},
        {"a document type inside the root", "<R><!DOCTYPE R></R>", eZELXmlNotWellFormed},
        // The parser reads markup out of an entity's text without a bound on its nesting.
        {"a document type's entity in use", "<!DOCTYPE R [<!ENTITY x \"" + nested(50000) + "\">]><R>&x;</R>",
         eZELXmlNotWellFormed},
        {"the parser's own entities", "<R a=\"&lt;&amp;&#60;&#x3C;\">&gt;&quot;&apos;</R>", eZELXmlOk},
        {"self-closing elements do not nest", "<R>" + std::string(5000, ' ') + [] {
             std::string s;
             for (int k = 0; k < 2000; ++k) s += "<e/>";
             return s;
         }() + "</R>", eZELXmlOk},
    };
    for (const auto& c : cases)
        EXPECT_EQ(check(c.text), c.expected) << c.what;

    // "<R/>" is 4 bytes, one over the limit of 3.
    EXPECT_EQ(check("<R/>", 3), eZELXmlTooLarge);
}

TEST(ZELXmlGuardTest, ParseReturnsTheTreeOrTheReason)
{
    ZEL_XML_CHECK_RESULT result = eZELXmlOk;
    const std::string good = "<R a=\"1\"><S b=\"x\"/></R>";
    // On success the tree comes back and result is set to eZELXmlOk.
    auto root = ZELXml_Parse(good.data(), good.size(), kLimit, &result);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(result, eZELXmlOk);
    EXPECT_TRUE(root->hasTagName("R"));
    EXPECT_EQ(root->getChildByName("S")->getStringAttribute("b"), "x");

    // This is refused as too deep rather than too large, since its 350,000 bytes fit within
    // kLimit.
    const std::string deep = nested(50000);
    EXPECT_EQ(ZELXml_Parse(deep.data(), deep.size(), kLimit, &result), nullptr);
    EXPECT_EQ(result, eZELXmlTooDeep);

    // Text with no markup at all gives a null tree and is reported as not well formed.
    const std::string notXml = "just words";
    EXPECT_EQ(ZELXml_Parse(notXml.data(), notXml.size(), kLimit, &result), nullptr);
    EXPECT_EQ(result, eZELXmlNotWellFormed);
}

TEST(ZELXmlGuardTest, ParseFileHonoursTheLimitAndRefusesFolders)
{
    // createTempFile only names an unused path; createDirectory then turns it into a folder to
    // hold the document.
    const auto dir = juce::File::createTempFile("xmlguard");
    ASSERT_TRUE(dir.createDirectory());
    const auto file = dir.getChildFile("doc.xml");
    ASSERT_TRUE(file.replaceWithText("<R><S/></R>"));

    ZEL_XML_CHECK_RESULT result = eZELXmlOk;
    EXPECT_NE(ZELXml_ParseFile(file, kLimit, &result), nullptr);
    // The 11-byte file is over a limit of 4, so it is refused and reported as too large.
    EXPECT_EQ(ZELXml_ParseFile(file, 4, &result), nullptr);
    EXPECT_EQ(result, eZELXmlTooLarge);
    // A folder and a missing file both yield null; their result codes are not checked.
    EXPECT_EQ(ZELXml_ParseFile(dir, kLimit, &result), nullptr);
    EXPECT_EQ(ZELXml_ParseFile(dir.getChildFile("missing.xml"), kLimit, &result), nullptr);
    // Removes the folder and the document written into it.
    dir.deleteRecursively();
}
} // namespace
