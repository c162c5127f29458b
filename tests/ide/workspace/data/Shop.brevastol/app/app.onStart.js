// Runs once when the application starts. Open the first window here.
forms.open("Start");