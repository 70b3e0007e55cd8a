CREATE TABLE E_PatientInfoSetting (
    ID INTEGER PRIMARY KEY,
    IsShow INTEGER DEFAULT 1,
    DefaultShow INTEGER DEFAULT 1,
    Sequence INTEGER
);
INSERT INTO E_PatientInfoSetting VALUES (0, 1, 1, 0);
INSERT INTO E_PatientInfoSetting VALUES (1, 1, 1, 1);
INSERT INTO E_PatientInfoSetting VALUES (2, 1, 1, 2);
INSERT INTO E_PatientInfoSetting VALUES (3, 1, 1, 3);
INSERT INTO E_PatientInfoSetting VALUES (4, 1, 1, 4);
INSERT INTO E_PatientInfoSetting VALUES (5, 1, 1, 5);
INSERT INTO E_PatientInfoSetting VALUES (6, 1, 1, 6);
INSERT INTO E_PatientInfoSetting VALUES (7, 1, 1, 7);
INSERT INTO E_PatientInfoSetting VALUES (8, 1, 1, 8);
INSERT INTO E_PatientInfoSetting VALUES (9, 1, 1, 9);
INSERT INTO E_PatientInfoSetting VALUES (10, 1, 1, 10);
INSERT INTO E_PatientInfoSetting VALUES (11, 1, 1, 11);
INSERT INTO E_PatientInfoSetting VALUES (12, 1, 1, 12);
INSERT INTO E_PatientInfoSetting VALUES (13, 1, 1, 13);
INSERT INTO E_PatientInfoSetting VALUES (14, 1, 1, 14);
INSERT INTO E_PatientInfoSetting VALUES (15, 1, 1, 15);
INSERT INTO E_PatientInfoSetting VALUES (16, 1, 1, 16);
INSERT INTO E_PatientInfoSetting VALUES (17, 1, 1, 17);
INSERT INTO E_PatientInfoSetting VALUES (18, 1, 1, 18);
