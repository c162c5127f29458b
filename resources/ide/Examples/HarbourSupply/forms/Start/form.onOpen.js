// What needs doing today, under the buttons.
const today = new Date();
const week = new Date(today.getTime() + 7 * 24 * 60 * 60 * 1000);
const open = database.invoices.where("paid", "=", false);
form.dueLabel.value = language.text("{due} invoices fall due this week; {overdue} are overdue.", {
    due: open.where("dueOn", ">=", today).where("dueOn", "<=", week).count(),
    overdue: open.where("dueOn", "<", today).count(),
});
