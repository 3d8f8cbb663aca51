#pragma once

class ASMH_RUN;

// Adds the models and writers of every plug-in to the run.
void asmdrv_attach_plug_ins(ASMH_RUN& run);
