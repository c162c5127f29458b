#pragma once

#include <QWidget>

namespace brevastol {

class AboutEmblem;

// The development environment's about window: the animated emblem, name and tagline, the
// version, the maker and the "BUILT WITH" credits, whose rows with a licence unfold to show
// it. Always 460 wide; its height follows the content, and grows when a licence opens.
class AboutWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr int contentWidth = 460;

    explicit AboutWindow(QWidget *parent = nullptr);

    AboutEmblem *emblem() const { return m_emblem; }

private:
    QWidget *makeCredits();
    QWidget *makeBuiltWith();

    AboutEmblem *m_emblem;
};

} // namespace brevastol
