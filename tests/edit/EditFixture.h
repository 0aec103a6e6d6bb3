#pragma once

#include "doc/CPyxwellDoc.h"
#include "tests/support/CFakeDocFrame.h"
#include "tests/support/CFakeDocView.h"
#include "tests/support/CFakeUi.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// A document over a file in a temporary directory, with a view of 256 bytes a page, the bars
// and the dialogs as fakes.
class EditFixture : public ::testing::Test {
protected:
    EditFixture() {
        view.m_nPageBytes = 256;
        view.m_pLoadDoc = &doc;
        doc.AddView(&view);
        doc.SetFrame(&frame);
        doc.SetUi(&ui);
    }

    void Open(const std::string& path) {
        ASSERT_EQ(doc.OpenDocumentFile(path), CPyxwellDoc::OpenResult::Opened);
    }

    // The bytes of the loaded page as the view is shown them.
    [[nodiscard]] std::vector<unsigned char> Page() const {
        return {doc.m_abPage.begin(), doc.m_abPage.begin() + doc.m_nPageBytes};
    }

    TempDir dir;
    CFakeDocFrame frame;
    CFakeDocView view;
    CFakeUi ui;
    CPyxwellDoc doc;
};
