// The quote as one line of text, ready to paste into a message.
if (!form.variable.quoteText)
    return;
system.copy(form.variable.quoteText);
form.quoteNote.value = language.text("The quote is on the clipboard.");
