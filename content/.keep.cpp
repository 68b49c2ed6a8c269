// placeholder so the layer library exists
