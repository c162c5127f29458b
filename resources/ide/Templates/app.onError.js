// Runs when a script fails anywhere in the application, before the person sees the
// standard error dialog.
//
//   event.message  the sentence the person would have read
//   event.script   the file it happened in, for example "forms/Start/form.onOpen.js"
//   event.line     the line in that file, counted from 1; 0 when there is none
//
// Return false when you have dealt with the failure: nothing further is shown. Anything
// else shows the standard dialog. Either way the error is written to the application's
// log file.
//
// log("Failed in " + event.script + " line " + event.line + ": " + event.message);
// messages.showError("Something went wrong. Please try again.");
// return false;

