/* Resource and command ids shared by vank.rc and the shell. Plain #defines only: the
   resource compiler (windres, rc, and our own translator) reads this file too. */
#ifndef VANK_RESOURCE_H
#define VANK_RESOURCE_H

#define IDR_MAINMENU 256
#define IDR_ACCELERATORS 257

/* Menu commands */
#define IDM_LOAD_MAP 512
#define IDM_SAVE_MAP 513
#define IDM_QUIT 527
#define IDM_INITIALIZE 528
#define IDM_START_TRAINING 529
#define IDM_STOP_TRAINING 530
#define IDM_SINGLE_STEP 531
#define IDM_RESET_VIEW 542
#define IDM_REDRAW 543
#define IDM_GRID_SHAPE 544
#define IDM_PARAMETERS 545
#define IDM_DEPTH_SHADING 561
#define IDM_COLOR_BY_STRETCH 562
#define IDM_ABOUT 752
#define IDM_QUICK_GUIDE 753

/* Settings > Presets: item i is preset i of core/presets.h (IDM_PRESET_FIRST + i); the
   range up to IDM_PRESET_LAST is kept for them. */
#define IDM_PRESET_FIRST 580
#define IDM_PRESET_QUICK 580
#define IDM_PRESET_SPHERE 581
#define IDM_PRESET_CUBE 582
#define IDM_PRESET_COSINE 583
#define IDM_PRESET_LARGE 584
#define IDM_PRESET_HEXAGONAL 585
#define IDM_PRESET_TORUS 586
#define IDM_PRESET_LAST 599

/* Dialogs */
#define IDD_ABOUT 768
#define IDD_GRID_SHAPE 769
#define IDD_PARAMETERS 770

/* Grid/Shape controls */
#define IDC_SHAPE 1024
#define IDC_WIDTH 1025
#define IDC_HEIGHT 1026

/* Parameters controls */
#define IDC_WEIGHT_RANGE 1040
#define IDC_LEARNING_RATE 1041
#define IDC_LEARNING_RATE_DECAY 1042
#define IDC_NEIGHBORHOOD 1043
#define IDC_RADIUS 1044
#define IDC_RADIUS_DECAY 1045
#define IDC_PATTERNS 1046
#define IDC_DELAY 1047

/* Strings */
#define IDS_START_TRAINING 1
#define IDS_STOP_TRAINING 2
#define IDS_LOAD_MAP 3
#define IDS_SAVE_MAP 4
#define IDS_SHAPE_FIRST 5 /* 5..12: the eight shape names in PatternShape order */
#define IDS_RECTANGULAR 16
#define IDS_GAUSSIAN 17
/* A chosen file name longer than the program keeps, with the name (%s) or without it */
#define IDS_NAME_TOO_LONG 18
#define IDS_NAME_TOO_LONG_UNSHOWN 19
/* The Quick Guide: one paragraph per string, IDS_GUIDE_FIRST up to the first missing id;
   the range up to IDS_GUIDE_LAST is kept for it. */
#define IDS_GUIDE_FIRST 100
#define IDS_GUIDE_LAST 199

/* The command line, the generator's seed and pictures */
#define IDM_EXPORT_PICTURE 514
#define IDM_RANDOM_SEED 546
#define IDD_RANDOM_SEED 771
#define IDC_SEED 1056
#define IDS_EXPORT_PICTURE 20
#define IDS_SEED_INVALID 21

/* Bitmaps */
#define IDB_ABOUT 3841

/* The Statistics window (View menu) */
#define IDM_STATISTICS 560
#define IDS_STATS_TITLE 30
#define IDS_STATS_LABEL_FIRST 31 /* 31..38: the figures' labels, in the window's order */
#define IDS_STATS_NO_MAP 39

/* Points of a file as the region (File > Load Points..., the data sets' presets) */
#define IDM_LOAD_POINTS 515
/* Settings > Presets, after the regions' presets: data set i of kDataPresets has the id
   IDM_DATA_PRESET_FIRST + i, up to IDM_DATA_PRESET_LAST. */
#define IDM_DATA_PRESET_FIRST 587
#define IDM_DATA_PRESET_LAST 592
#define IDM_PRESET_RING 587
#define IDM_PRESET_CLUSTERS 588
#define IDM_PRESET_SPIRAL 589
#define IDM_PRESET_SWISS_ROLL 590
#define IDM_PRESET_IRIS 591
#define IDS_LOAD_POINTS 60
#define IDS_POINTS_REGION 61  /* the region's name, with the file's name (%s) */
#define IDS_POINTS_LOADING 62 /* the title while loading: the file's name, the percentage */
#define IDS_POINTS_MISSING 63 /* Load Map: the map's point file (%s) was not found */
#define IDS_POINTS_REFUSED 64 /* Load Map: the map's point file was refused (its message, %s) */
#define IDS_POINTS_FIGURES 65 /* Statistics: the file's name, count and scale */
#define IDS_DATA_SET_MISSING 66 /* a data set's preset whose file (%s) is not installed */

/* The timeline of a run: File, Actions and View items and the file chooser's titles */
#define IDM_SAVE_TIMELINE 516
#define IDM_OPEN_TIMELINE 517
#define IDM_REPLAY 532
#define IDM_TIMELINE 568
#define IDS_SAVE_TIMELINE 80
#define IDS_OPEN_TIMELINE 81
/* Seeing the map (View menu): the samples layer, the lattice window, lines for a projector */
#define IDM_SHOW_SAMPLES 563
#define IDM_LATTICE 564
#define IDM_THICK_LINES 565
#define IDM_FULL_SCREEN 566
#define IDM_FIT_WHOLE 567
#define IDS_LATTICE_TITLE 40
/* The lattice window's own menu; its views are IDM_LATTICE_VIEW_FIRST + LatticeView */
#define IDR_LATTICE_MENU 600
#define IDM_LATTICE_VIEW_FIRST 601
#define IDM_LATTICE_VIEW_LAST 607

/* The program's icon (Windows; drawn by the build into vank.ico) */
/* Lattices and schedules: Grid/Shape's lattice and edges lists, and the Schedule dialog
   that the Parameters dialog opens. */
#define IDC_LATTICE 1027
#define IDC_EDGES 1028
#define IDC_SCHEDULE 1048
#define IDD_SCHEDULE 772
#define IDC_FINAL_RATE 1060
#define IDC_FINAL_RADIUS 1061
#define IDC_SCHEDULE_STEPS 1062
#define IDC_DECAY_KIND 1063
#define IDS_LATTICE_FIRST 70 /* 70..71: the lattice names in LatticeType order */
#define IDS_EDGES_FIRST 72   /* 72..73: the edges in LatticeEdges order */
#define IDS_HEX_TORUS_ODD 74
#define IDS_DECAY_FACTOR 75
#define IDS_DECAY_POWER 76
#define IDS_SCHEDULE_UNREACHABLE 77

#define IDI_VANK 1

#endif
