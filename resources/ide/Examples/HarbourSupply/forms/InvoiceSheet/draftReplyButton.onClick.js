// Drafts a reply to what the customer wrote, with the model chosen for the application.
// It is a draft: it goes into the reply field for somebody to read, change and save, never out.
const invoice = form.record;
if (!invoice)
    return;
if (!ai.isAvailable()) {
    messages.alert(language.text("No model can draft a reply here: {reason}", { reason: ai.availability() }));
    return;
}
const customer = invoice.customer;
const lines = invoice.lines.all().map((line) => line.quantity + " × " + line.description).join("; ");
const question = "Our customer " + (customer ? customer.name : "") + " wrote about invoice " + invoice.number
    + " (" + lines + "): \"" + invoice.message + "\". Draft our reply.";
try {
    form.reply.value = ai.ask(question, {
        instructions: "You write for Harbour Supply, a ship chandler. Answer in the customer's language, in four "
            + "sentences at most, friendly and plain. Promise nothing about prices or dates that the message does not already say.",
        temperature: 0.4,
    });
} catch (failure) {
    messages.showError(language.text("The reply could not be drafted: {reason}", { reason: failure.message }));
}
