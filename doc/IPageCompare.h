#pragma once

class CPyxwellDoc;

// Another file that the document's page is compared with: it marks the bytes of the page that
// differ from its own bytes at the same positions. The document calls it whenever its page or a
// byte of it changes, and once its contents go.
class IPageCompare {
public:
    virtual ~IPageCompare() = default;
    // Sets FLAG_DIFFERENT on exactly those bytes of the page and its look-ahead that differ.
    virtual void FlagPage(CPyxwellDoc& doc) = 0;
    // The document's file is being closed: the comparison no longer applies.
    virtual void DocumentClosed() = 0;
};
