// An invoice cannot fall due before it was issued.
const invoice = form.record;
if (invoice && invoice.issuedOn && invoice.dueOn && invoice.dueOn < invoice.issuedOn) {
    form.dueOn.markAsProblem(language.text("The invoice falls due before it was issued."));
    return false;
}
return true;
