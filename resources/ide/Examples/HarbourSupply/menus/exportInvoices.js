// Every invoice still to be paid, the one due first at the top, to a file.
{
    const open = database.invoices.saved("Open invoices").all();
    if (open.length === 0)
        messages.alert(language.text("Every invoice is paid."));
    else
        open.exportDialog();
}
