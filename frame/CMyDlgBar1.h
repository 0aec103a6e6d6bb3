#pragma once

#include <QCheckBox>
#include <QLineEdit>
#include <QSlider>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>

// The position bar: a slider spanning the file, the page start as a decimal position that
// can be typed over, and an optional page size of the user's own. The document tells it the
// length and the page start; it asks the main window to move with a synchronous call.
class CMyDlgBar1 : public QWidget {
    Q_OBJECT
public:
    // The slider's range is capped so that a step of it stays meaningful for huge files.
    static constexpr int32_t SLIDER_MAX = 32000;

    explicit CMyDlgBar1(QWidget* parent = nullptr);
    ~CMyDlgBar1() override;

    // The main window's request handler: moves the document to the position before it
    // returns.
    void SetPositionHandler(std::function<void(int64_t)> handler) {
        m_onPosition = std::move(handler);
    }

    // Escape in the position field: the field shows the page start again and this is called
    // instead of a request, to hand the focus back.
    void SetEscapeHandler(std::function<void()> handler) { m_onEscape = std::move(handler); }

    void SetRange(int64_t first, int64_t length);
    // Moves the slider to the value of `pos` and shows `pos` in the position field.
    void SetPosition(int64_t pos);
    // The page size typed into the bar, or 0xFFFFFFFF while "Seitengröße verwenden" is off.
    [[nodiscard]] uint32_t GetPageSize() const;
    void EnableSlider(bool enable);
    // The option starts off, with its size field disabled.
    void InitPageSizeOption();

    [[nodiscard]] int32_t SliderFromPosition(int64_t pos) const;
    [[nodiscard]] int64_t PositionFromSlider(int value) const;

    // Decimal text to a number the way strtoll and strtol read it: leading white space, an
    // optional sign, the digits up to the first other character (none gives 0), saturated
    // at the type's range.
    [[nodiscard]] static int64_t ParseInt64(const QString& text);
    [[nodiscard]] static int32_t ParseInt32(const QString& text);

    [[nodiscard]] QSlider* Slider() const { return m_pSlider; }
    [[nodiscard]] QLineEdit* PositionField() const { return m_pPosition; }
    [[nodiscard]] QCheckBox* PageSizeOption() const { return m_pUsePageSize; }
    [[nodiscard]] QLineEdit* PageSizeField() const { return m_pPageSize; }
    [[nodiscard]] int64_t Length() const { return m_nLength; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnSliderMoved(int value);
    void OnPositionTyped();
    void RequestPosition(int64_t pos);

    int32_t m_nLastSlider = -1;
    int64_t m_nLength = 0;
    int32_t m_nSliderMax = 100;

    QSlider* m_pSlider;
    QLineEdit* m_pPosition;
    QCheckBox* m_pUsePageSize;
    QLineEdit* m_pPageSize;
    // Set while the bar moves the slider itself, so that only the user's moves ask to move.
    bool m_bSetting = false;
    // Set while a typed position is handled: the move may take the focus from the field,
    // which must not hand in the same position again.
    bool m_bTyping = false;
    std::function<void(int64_t)> m_onPosition;
    std::function<void()> m_onEscape;
    // What SetPosition wrote last: Escape puts it back.
    QString m_strShown;
};
