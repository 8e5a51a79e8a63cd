#include "platform/cloud/CloudErrorReply.h"

#include <mxml.h>

namespace {

// The text of an element whose content is one run of characters.
std::string ChildText(mxml_node_t* error, const char* name)
{
    mxml_node_t* node = mxmlFindElement(error, error, name, nullptr, nullptr, MXML_DESCEND_FIRST);
    if (!node)
        return {};
    const char* text = mxmlGetOpaque(node);
    return text ? text : "";
}

// Malformed replies are expected input here, not something to print.
void IgnoreParseError(const char*) {}

}  // namespace

bool ParseCloudErrorReply(const std::string& body, CloudErrorReply* out)
{
    if (!out || body.empty() || body.find('\0') != std::string::npos)
        return false;
    mxmlSetErrorCallback(IgnoreParseError);
    // Parsed below a node of our own, so that whatever a broken reply leaves
    // behind is freed with it. Its name has a blank, which no closing tag of
    // a reply can have: a reply's "</reply>" would close it, and the parser
    // would leave what follows on no parent, never freed.
    mxml_node_t* top = mxmlNewElement(MXML_NO_PARENT, "wq reply");
    if (!top)
        return false;
    mxml_node_t* error = nullptr;
    if (mxmlLoadString(top, body.c_str(), MXML_OPAQUE_CALLBACK)) {
        error = mxmlFindElement(top, top, "Error", nullptr, nullptr, MXML_DESCEND);
        if (error) {
            out->Code = ChildText(error, "Code");
            out->Message = ChildText(error, "Message");
            out->RequestId = ChildText(error, "RequestId");
        }
    }
    mxmlDelete(top);
    return error != nullptr;
}
