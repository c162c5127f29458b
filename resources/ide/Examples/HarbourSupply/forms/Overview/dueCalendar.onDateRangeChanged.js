// The stretch of time on show moved: what falls due in it now.
if (event.from && event.to)
    form.variable.showDue(new Date(event.from), new Date(event.to));
