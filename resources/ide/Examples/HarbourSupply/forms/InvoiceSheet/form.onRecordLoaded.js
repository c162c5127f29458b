// A reply can be drafted once the customer has written something; a paid invoice needs no marking.
const invoice = form.record;
form.draftReplyButton.enabled = !!invoice && String(invoice.message || "").trim() !== "";
form.markPaidButton.enabled = !!invoice && invoice.paid !== true;
