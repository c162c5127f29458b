log('saved');
