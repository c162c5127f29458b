// ai: a language model for the application's scripts.
//
// Without a choice, the on-device model answers: it needs no key and no network, but
// the computer may not have one or it may be switched off, so ask ai.isAvailable()
// before every use and show ai.availability() when it answers false.
//
// Hosted services are chosen with ai.use. Keys come from the script (from the keyring
// with security.loadSecret, or from a settings form) and go nowhere but to the service:
//   ai.use("apple")                                      the on-device model again
//   ai.use("anthropic", { key, model })                  Anthropic
//   ai.use("openai", { key, model })                     OpenAI
//   ai.use("custom", { endpoint, model, key })           any OpenAI-compatible service;
//                                                        the key only if it wants one
// The choice holds for every later script until the application stops.
//
// ai.ask(question, { instructions, temperature }) answers with a text. Like every other
// script function it blocks until the answer is there, around a second, less once the
// model is warm. The temperature reaches the on-device model and OpenAI-compatible
// services but not Anthropic, whose current models refuse it.
//
// ai.extract(text, { name: "text", amount: "number", paid: "boolean" }) answers an object
// with exactly the requested fields, each of the requested type, and nothing else.
//
// ai.classify(text, ["Complaint", "Order", "Question"]) always answers one of the
// offered labels, spelled as given.
//
// Every failure (no model, a wrong key, an unreachable service) is thrown as an error
// whose message says what went wrong; catch it with try … catch.
const ai = (() => {
    // The hooks are taken now, so a script that reassigns one later cannot change ai.
    const hooks = {
        use: __aiUse,
        available: __aiAvailable,
        availability: __aiAvailability,
        ask: __aiAsk,
        extract: __aiExtract,
        classify: __aiClassify,
    };
    const orNull = (value) => (value === undefined ? null : value);
    const object = {};
    Object.defineProperties(object, {
        use: { value: function use(provider, options) { hooks.use(String(provider), orNull(options)); } },
        isAvailable: { value: function isAvailable() { return hooks.available(); } },
        availability: { value: function availability() { return hooks.availability(); } },
        ask: { value: function ask(question, options) { return hooks.ask(String(question), orNull(options)); } },
        extract: { value: function extract(text, fields) { return hooks.extract(String(text), orNull(fields)); } },
        classify: { value: function classify(text, labels) { return hooks.classify(String(text), orNull(labels)); } },
    });
    return Object.freeze(object);
})();
