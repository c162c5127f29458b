// An address the invoices can be sent to, or none at all.
const address = String(event.value || "").trim();
if (address !== "" && !/^[^@\s]+@[^@\s]+\.[^@\s]+$/.test(address)) {
    form.email.markAsProblem(language.text("That does not look like an email address."));
    return false;
}
form.email.markAsProblem(null);
return true;
