form.variable.showQuote();
