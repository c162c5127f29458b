#include "Forms/Views/Display/LabelControl.h"

#include "Forms/Application/ApplicationRuntime.h"
#include "Forms/FormWindows/FormInstance.h"
#include "Forms/Views/FormWindows/FormObjectView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

namespace brevastol {

namespace {

Qt::Alignment horizontal(const std::optional<ObjectAlignment> &alignment)
{
    if (alignment == ObjectAlignment::center)
        return Qt::AlignHCenter;
    if (alignment == ObjectAlignment::trailing)
        return Qt::AlignTrailing;
    return Qt::AlignLeading;
}

} // namespace

LabelControl::LabelControl(FormObjectView &view) : FormControl(view)
{
    m_label = new QLabel;
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    m_label->setAlignment(horizontal(view.object().settings.alignment) | Qt::AlignVCenter);
    // The label's whole frame takes the pointer, not only its letters.
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *box = new QHBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(m_label);
    if (answersClicks())
        setCursor(Qt::PointingHandCursor);
}

QString LabelControl::text() const
{
    // An empty text is no fixed text: the list form's generator leaves its count label's
    // text empty so that the count a script writes into the label's value shows.
    const FormObject &object = view().object();
    return object.text && !object.text->isEmpty() ? *object.text : view().displayedText();
}

bool LabelControl::answersClicks() const
{
    return view().runtime().hasScript(FormEvent::onClick, view().instance().definition().name, view().object().name);
}

void LabelControl::refresh()
{
    m_label->setText(text());
}

void LabelControl::mousePressEvent(QMouseEvent *event)
{
    // Taken, so that the release and a double click come here too.
    event->accept();
}

void LabelControl::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && answersClicks())
        view().dispatch(FormEvent::onClick);
}

void LabelControl::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        view().dispatch(FormEvent::onDoubleClick);
}

} // namespace brevastol

#include "moc_LabelControl.cpp"
