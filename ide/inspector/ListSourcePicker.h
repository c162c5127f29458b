#pragma once

#include "FormModel/FormDefinition.h"
#include "Schema/Schema.h"

#include <QWidget>
#include <functional>

class QComboBox;
class QLabel;

namespace brevastol {

// What a list or a calendar shows: the menu "Shows" (nothing, a relationship of the
// form's record, or a whole table) and the sentence under it. Choosing another source
// hands `update` the change that rewrites the object's source and empties its columns;
// choosing the current one does nothing.
class ListSourcePicker : public QWidget {
    Q_OBJECT
public:
    using Update = std::function<void(const std::function<void(FormObject &)> &change)>;

    explicit ListSourcePicker(Update update, QWidget *parent = nullptr);

    // The object as stored, in its form; the menu is filled afresh and shows its source.
    void showSource(const FormObject &object, const FormDefinition &form, const Schema &schema);

    QComboBox *menu() const { return m_menu; }
    QLabel *explanation() const { return m_explanation; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void showLook();

    Update m_update;
    QString m_currentTag;
    QComboBox *m_menu = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_explanation = nullptr;
};

} // namespace brevastol
